/*
 * Stores language and task before loading the scene, because `Loading::start` branches on both.
 */
#include "content/LangChange.h"

#include "content/PersistAsset.h"
#include "platform/World.h"

void LangChange::ChangeLang(const std::string& lang) {
  PersistAsset& manager = PersistAsset::instance(world_);
  manager.Lang = lang;
  manager.task = PersistAsset::Task::ChangeLang;
  world_.loadScene("Loading");
}
