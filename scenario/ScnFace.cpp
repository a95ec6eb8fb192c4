// Face placement: a face line's items record what each stage position shows, pick the face and
// expression-layer pictures, place each face at home or at the start of its entrance, and queue
// the entrance motions. The save record's faces are the truth about the stage.
#include <cassert>
#include <optional>
#include <string>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "scenario/ScnEngine.h"
#include "scenario/ScnSteps.h"
#include "stage/AnimEngine.h"
#include "stage/GameObjects.h"

namespace {

plat::Vec2 At(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

/// One face line applied to the stage.
class FaceLine {
 public:
  FaceLine(ScnEngine& e, bool doEffect)
      : e_(e), sv_(e.Save->sv), anim_(*e.Anim), game_(*e.GameMain), doEffect_(doEffect) {}

  void Item(const scn::FaceItem& item) {
    const int p = item.p;
    if (item.placeholder) {
      if (int q = e_.FaceIchi("o"); q >= 1) sv_.SetFace(q, "");
    }
    if (item.single) {
      if (item.body == "_") e_.ClearFace1(p);
      else sv_.SetFace(p, item.body);
      return;
    }
    if (!item.look.empty() && item.key != "o") {
      // A character is never shown twice: it leaves the place where it stood.
      if (int q = e_.FaceIchi(item.key); q >= 1) e_.ClearFace1(q);
    }
    Immediate(item.effect, item.motion);
    if (item.key.empty() || item.key == "0" || p == 0) return;
    sv_.SetFace(p, item.key);
    sv_.SetFlook(p, item.look);
    if (item.look.empty()) return;
    Show(p, item.key, item.look, item.effect, item.motion);
  }

 private:
  plat::SceneObject* Face(int p) const { return game_.FaceImg[p]; }

  void Anchor(int p, plat::Vec2 at) {
    if (plat::SceneObject* f = Face(p)) f->rect.anchoredPosition = at;
  }

  void Size(int p, plat::Vec2 size) {
    if (plat::SceneObject* f = Face(p)) f->rect.sizeDelta = size;
  }

  /// Effects done before the face is placed.
  void Immediate(int effect, int motion) {
    switch (effect) {
      case 35: e_.ClearFace1(3); break;
      case 36: e_.ClearFace1(1); break;
      case 37: e_.ClearFace1(2); break;
      case 38: doEffect_ ? anim_.FaceOut(1, 3) : e_.ClearFace1(1); break;
      case 39: doEffect_ ? anim_.FaceOut(2, 4) : e_.ClearFace1(2); break;
      case 40: e_.ClearFace1(4); break;
      case 41: e_.ClearFace1(5); break;
      case 42:
        if (motion == 8) Anchor(3, At(84, 120));
        if (motion == 7) Anchor(3, At(-84, 120));
        break;
      case 43:
        // Clearing the whole stage is no motion: the skip, placing without effects, clears it
        // as play does, or the faces it rebuilds would not be the ones play shows.
        if (motion == 16) e_.ClearFace(false);
        else if (!doEffect_) e_.ClearFace1(3);
        else anim_.FaceOut(3, motion);
        break;
      case 44: Neko(motion); break;
      case 47: anim_.DwnFaceOut(motion); break;
      default: break;
    }
  }

  /// Faces 1 to n in the Neko layout, the last one low, sliding up to its place.
  void Neko(int n) {
    assert(n >= 1 && n <= 4);  // the reader refuses any other
    for (int j = 1; j <= n; ++j) {
      Size(j, At(ScnEngine::NekoDX[j], ScnEngine::NekoDY[j]));
      const int drop = j == n ? ScnEngine::NekoDY[n] : 0;
      Anchor(j, At(ScnEngine::NekoX[j], ScnEngine::NekoY[j] - drop));
    }
    anim_.Add("$44 " + std::to_string(n) + " " + std::to_string(ScnEngine::NekoY[n]));
    anim_.Add("#20");
  }

  void Show(int p, const std::string& key, const std::string& look, int effect, int motion) {
    const std::string base = Layers(p, key, look);
    plat::SceneObject* face = Face(p);
    if (face && face->image()) face->image()->picture = Checked("face", "lumoxImg/" + key + base);
    Size(p, At(ScnEngine::FaceDX[p], ScnEngine::FaceDY[p]));
    int x = ScnEngine::FaceX[p], y = ScnEngine::FaceY[p];
    if (doEffect_ && effect != 0) Entrance(p, effect, motion, x, y);
    Anchor(p, At(x, y));
    if (face) face->setActive(true);
  }

  /// A picture the face line names; a missing one is the line's error, though the face still
  /// takes its place (showing nothing).
  std::string Checked(const char* what, std::string picture) {
    if (!e_.HasPicture(picture))
      scn::Error(e_, sv_.Ln - 1, std::string(what) + " picture \"" + picture + "\" not found");
    return picture;
  }

  /// The e and m layers of positions 1, 2, 4 and 5; returns the face picture's base name.
  std::string Layers(int p, const std::string& key, const std::string& look) {
    if (p == 3) return look;
    const std::optional<scn::Layers> layers = scn::ReadLayers(look);
    const bool layered = layers.has_value();
    int x = ScnEngine::EmX[p], y = 8;
    if (p == 1 || p == 2) {
      const int adjust = key == "A"   ? ScnEngine::EmHimeDx[0]
                         : key == "H" ? ScnEngine::EmHimeDx[1]
                                      : 0;
      x += p == 1 ? -adjust : adjust;
      auto em = e_.EmY.find(key);
      y = em == e_.EmY.end() ? 0 : em->second;
    }
    for (auto [layer, picture] : {std::pair{game_.FaceEImg[p], layered ? &layers->e : nullptr},
                                  {game_.FaceMImg[p], layered ? &layers->m : nullptr}}) {
      if (!layer) continue;
      layer->setActive(layered);
      if (!layered) continue;
      layer->rect.anchoredPosition = At(x, y);
      if (layer->image())
        layer->image()->picture =
            Checked(layer == game_.FaceEImg[p] ? "e layer" : "m layer", "lumoxImg/" + *picture);
    }
    return layered ? layers->base : look;
  }

  void Entrance(int p, int effect, int motion, int& x, int& y) {
    const std::string pos = std::to_string(p);
    switch (effect) {
      case 33:
      case 34:
        anim_.Add("$6 " + pos + " 2 " + std::to_string(x));
        anim_.Add("#15");
        x += effect == 33 ? -300 : 300;
        break;
      case 42: CentreEntrance(p, motion, x, y); break;
      case 45:
        y = -929;
        anim_.Add("$45");
        break;
      case 46:
        if (motion == 10) y = -700;
        if (motion == 4) x += 210;
        if (motion == 3) x -= 210;
        anim_.Add("$46 " + pos + " " + std::to_string(motion));
        anim_.Add("#35");
        break;
      default: break;
    }
  }

  void CentreEntrance(int p, int motion, int& x, int& y) {
    switch (motion) {
      case 3:
      case 5: x = -684; break;
      case 4:
      case 6: x = 684; break;
      case 7: x = -84; return;
      case 8: x = 84; return;
      case 10:
      case 11:
        Size(p, At(600, 700));
        Size(2, At(420, 1030));
        y = -630;
        break;
      case 14:
        Size(p, At(1720, 700));
        x = 1244;
        break;
      case 15:
        Size(p, At(1720, 700));
        Size(2, At(1720, 700));
        Anchor(2, At(2444, 130));
        if (Face(2)) Face(2)->setActive(true);
        x = 1244;
        break;
      case 17: x = -84, y = -630; break;
      case 19: y = -630; break;
      case 21: x = -400, y = -929; break;
      case 22: x = 84, y = -929; break;
      default: break;
    }
    anim_.Add("$42 " + std::to_string(motion));
    if (motion <= 13) anim_.Add("#35");
    else if (motion >= 17) anim_.Add("#70");
  }

  ScnEngine& e_;
  SvUnit& sv_;
  AnimEngine& anim_;
  GameObjects& game_;
  bool doEffect_;
};

}  // namespace

namespace scn {

void PlaceFaces(ScnEngine& e, const Faces& faces, bool doEffect) {
  e.Anim->KillTween();
  FaceLine line(e, doEffect);
  for (const FaceItem& item : faces.items) line.Item(item);
}

}  // namespace scn

void ScnEngine::SetFace(const std::string& prm, bool doEffect) {
  std::vector<std::string> errors;
  const scn::Faces faces = scn::ReadFaces(prm, errors);
  const int ln = Save->sv.Ln - 1;
  scn::LogFindings(*this, ln, errors);
  scn::PlaceFaces(*this, faces, doEffect);
  if (faces.bad) scn::Error(*this, ln, faces.bad->reason);
}

int ScnEngine::FaceIchi(std::string f) {
  if (f == "N") return 3;
  if (f == ".") return 0;
  const std::string key = f == "H" ? "A" : f;
  for (int p = 1; p <= 5; ++p) {
    const std::string& at = Save->sv.FaceAt(p);
    if (at == key || (key == "A" && at == "H")) return p;
  }
  return -1;
}

void ScnEngine::ClearFace(bool outOnly) {
  if (!outOnly) LastTalk.clear();
  for (int p = 1; p <= 5; ++p) {
    if (!outOnly || Save->sv.FaceAt(p).empty()) ClearFace1(p);
  }
}

void ScnEngine::ClearFace1(int per) {
  if (per < 0 || per > 5) {
    scn::Error(*this, Save->sv.Ln - 1, "no stage position " + std::to_string(per) + " to clear");
    return;
  }
  Save->sv.SetFace(per, "");
  Save->sv.SetFlook(per, "");
  if (per == 0) return;  // position 0 is a record only
  if (plat::SceneObject* face = GameMain->FaceImg[per]) {
    face->rect.anchoredPosition = At(FaceX[per], FaceY[per]);
    face->rect.sizeDelta = At(FaceDX[per], FaceDY[per]);
    face->setActive(false);
  }
  if (per == 3) return;
  for (plat::SceneObject* layer : {GameMain->FaceEImg[per], GameMain->FaceMImg[per]}) {
    if (layer) layer->setActive(false);
  }
}
