/*
 * Looks up the game scene's objects by name and keeps raw pointers to them, so that later calls
 * act on the fields without another search. Bind has to run first: until then the fields are null
 * and ClearScn does nothing. A failed lookup is logged and binding goes on with the rest.
 */
#include "stage/GameObjects.h"

#include <string>
#include <utility>

#include "platform/Log.h"
#include "platform/World.h"

void GameObjects::Bind(plat::World& world) {
  auto bind = [&world](const std::string& name) {
    plat::SceneObject* object = world.find(name);
    if (!object) plat::logError("GameMain: the scene has no object \"" + name + "\"");
    return object;
  };
  Sky = bind("Sky");
  // Slot 0 stays null because positions count from 1. For k = 2 the names are Face2, Face2e and
  // Face2m; for k = 3 only Face3 is looked up, which leaves FaceEImg[3] and FaceMImg[3] null.
  for (int k = 1; k <= 5; ++k) {
    const std::string face = "Face" + std::to_string(k);
    FaceImg[k] = bind(face);
    // The centre face has no expression layers.
    if (k != 3) {
      FaceEImg[k] = bind(face + "e");
      FaceMImg[k] = bind(face + "m");
      if (FaceEImg[k]) FaceEImg[k]->setActive(false);
      if (FaceMImg[k]) FaceMImg[k]->setActive(false);
    }
    if (FaceImg[k]) FaceImg[k]->setActive(false);
  }
  SerifuWaku = bind("SerifuWaku");
  TalkWaku = bind("TalkWaku");
  if (plat::SceneObject* t = bind("Talk"); t && (talk = t->text())) talk->text.clear();
  if (plat::SceneObject* s = bind("Serifu")) {
    serifu = s->text();
    if (serifu) serifu->text.clear();
    RtSerifu = &s->rect;
  }
  if (plat::SceneObject* u = bind("urokoImg")) UrokoImg = u->sprite();
  NxtBtn = bind("NxtBtn");
  if (NxtBtn) NxtBtn->setActive(false);
  BtnSkip = bind("BtnSkip");
  if (BtnSkip) BtnSkip->setActive(false);
  EyeTitle = bind("SaveName");
  if (EyeTitle) {
    // Hidden twice over: activating the object alone leaves its text transparent until the alpha
    // is raised too.
    if (EyeTitle->text()) EyeTitle->text()->color.a = 0;
    EyeTitle->setActive(false);
  }
  EyeC = bind("EyeC");
  if (EyeC) {
    EyeC->rect.anchoredPosition = {0, -56};
    if (EyeC->image()) EyeC->image()->color.a = 0;
    EyeC->setActive(false);
  }
  for (auto [field, name] :
       {std::pair{&Mosaic, "Mosaic"}, {&OldDay, "OldDay"}, {&Bobon, "Bobon"}}) {
    *field = bind(name);
    if (*field) (*field)->setActive(false);
  }
}

void GameObjects::ClearScn(bool visible) {
  if (serifu) serifu->text.clear();
  if (talk) talk->text.clear();
  if (SerifuWaku) SerifuWaku->setActive(visible);
  if (TalkWaku) TalkWaku->setActive(visible);
}
