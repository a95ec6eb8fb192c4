#pragma once
// LangChange: the menu's language change, carried out through the content bundle manager: the
// manager takes the language and the task, and the loading scene starts. The scene driver makes
// one per scene and fills the stage engine's content port with it. Main thread only.

#include <string>

#include "stage/ContentPort.h"

namespace plat {
class World;
}

class LangChange final : public ContentPort {
 public:
  explicit LangChange(plat::World& world) : world_(world) {}

  void ChangeLang(const std::string& lang) override;

 private:
  plat::World& world_;
};
