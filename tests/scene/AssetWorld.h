#pragma once
// The test kit's game world over the built-in resources: the scenes of assets/ load into it as
// the player loads them, with the test story's label table and menu file.

#include "tests/common/GameWorld.h"
#include "tests/platform/TestWorld.h"

struct AssetWorld : kstest::GameWorld {
  AssetWorld() {
    resources.mount(KS_ASSETS_DIR);
    kstest::PutStoryFile(resources, KS_TEST_DATA_DIR "/story/GStrings.txt", "Common/GStrings.txt");
    kstest::PutStoryFile(resources, KS_TEST_DATA_DIR "/story/KPW_menu.txt",
                         "lumoxImg/scn_jp/KPW_menu.txt");
  }
  plat::SceneObject& Obj(const char* name) const { return *world.find(name); }
};
