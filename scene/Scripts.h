#pragma once
// The game's script components, attached from layouts by name.

namespace plat {
class ScriptRegistry;
}

/// Registers "Common" (property "SceneNum"), "MenuBox", "PersistAsset", "SplashAnim",
/// "MoveMaking" and "Loading".
void RegisterGameScripts(plat::ScriptRegistry& registry);
