/*
 * Builds the menu panel's pages from a parsed menu definition and carries out what their buttons
 * do. start loads the definition and the templates and must run before a page is opened; BdyEngine
 * then turns a page number into scene objects, which MenuList holds until ClearPage destroys them.
 * A click comes back through Click, which removes the page, acts on the number and often opens the
 * next page. LastNum, TmpSvNum and TmpSvName outlive the page, so that a later confirmation still
 * knows which page and which slot it answers. Slot boxes take presses instead of clicks and share
 * Anim->LongPress with the stage engine.
 */
#include "menu/MenuBox.h"

#include <algorithm>
#include <array>
#include <optional>

#include "persist/Save.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "stage/AnimEngine.h"
#include "stage/ContentPort.h"
#include "stage/DriverPort.h"
#include "stage/ScenarioPort.h"
#include "stage/TitlePort.h"

namespace {

/// The part of the story a slot was saved in: its label key and colour.
struct Part {
  const char* key;
  const char* color;
};
// Only 0 and 1 are told apart; another value, a negative one included, gets the third label.
Part PartOf(int season) {
  if (season == 0) return {"ZENPEN", "navy"};
  if (season == 1) return {"KOUHEN", "green"};
  return {"ATOGAKI", "purple"};
}

/// Slot num's picture as a resource, and the in-memory file that holds it.
std::string SlotPictureName(int num) { return "SlotPictures/" + std::to_string(num); }
// The in-memory file needs the extension while an image names the resource without it: slot 3 is
// stored as SlotPictures/3.png and shown as SlotPictures/3.
std::string SlotPictureFile(int num) { return SlotPictureName(num) + ".png"; }

}  // namespace

std::string MenuBox::WebUrl = plat::kDefaultWebUrl;

void MenuBox::ReadDef() {
  const plat::Resources& resources = world().resources();
  const std::optional<std::string> text =
      resources.load(MenuDef::ResourceName, plat::ResourceKind::Text);
  // Messages name the file as lint does: its source in a story folder, else the file found.
  FileName = resources.displayName(
      resources.resolve(MenuDef::ResourceName, plat::ResourceKind::Text).value_or(""));
  if (!text) {
    FileName = MenuDef::ResourceName;
    plat::logAt(plat::LogLevel::Error, FileName, 1, "the menu file is missing");
  }
  // A missing file is parsed as empty text, so Def is replaced either way and page building needs
  // no separate case.
  Def = MenuDef::Parse(text.value_or(""));
}

void MenuBox::start() {
  plat::World& w = world();
  ReadDef();
  LastSvLn = -1;
  MenuPanel = &owner();
  MbTitle = w.loadTemplate("Prefabs/MbTitle");
  MbText = w.loadTemplate("Prefabs/MbText");
  MbButton = w.loadTemplate("Prefabs/MbButton");
  MbOk = w.loadTemplate("Prefabs/MbOk");
  MbOkCancel = w.loadTemplate("Prefabs/MbOkCancel");
  SaveBox = w.loadTemplate("Prefabs/SaveBox");
  CloseBtn = w.find("CloseBtn");
  if (CloseBtn && CloseBtn->button()) {
    CloseBtn->button()->addListener([this] { Click(0); });
    CloseBtn->setActive(false);
  } else {
    plat::logError("MenuBox: the scene has no close button \"CloseBtn\" with a button");
    // A close button that cannot be clicked is dropped altogether, so the rest of the class needs
    // to test only the pointer.
    CloseBtn = nullptr;
  }
  MenuList.clear();
  DispMenuPanel(false);
}

// The old page must go before BdyEngine, which only appends to MenuList. The height set here is
// provisional: Arrange replaces it once the page is shown.
void MenuBox::OpenMenu(int num) {
  MenuPanel->rect.sizeDelta = {720, 200};
  ClearPage();
  const float h = BdyEngine(num);
  SetMenuPos(h);
  DispMenuPanel(true);
}

void MenuBox::CloseMenu() {
  // The list is emptied here too: pages that actions open do not pass through OpenMenu, and the
  // next close would destroy the old objects again.
  ClearPage();
  // Leaving the settings page puts back the volumes it played; OK has kept them by then.
  if (LastNum == 15) world().sound().setVolumes(plat::playerSettings().volumes);
  DispMenuPanel(false);
}

// The close button is switched separately from the panel. Children are laid out only on showing,
// so a page's objects must be added before this call.
void MenuBox::DispMenuPanel(bool show) {
  MenuPanel->setActive(show);
  if (CloseBtn) CloseBtn->setActive(show);
  if (show) Arrange();
}

// The panel's centre offset grows by half the page height: a height of 300 puts the panel at 200
// and the close button at 219.
void MenuBox::SetMenuPos(float y) {
  const float p = 0.5f * y + 50;
  MenuPanel->rect.anchoredPosition = {0, p};
  if (CloseBtn) CloseBtn->rect.anchoredPosition = {297, p + 19};
}

// Gives null for a template that did not load, which callers must check. The running sibling index
// keeps objects in the order they were added, and slot boxes added after BdyEngine continue behind
// the page's own items.
plat::SceneObject* MenuBox::AddObj(const std::shared_ptr<const plat::Template>& templ) {
  if (!templ) return nullptr;
  plat::SceneObject& object = world().instantiate(*templ, {0, 0, 0}, MenuPanel);
  MenuList.push_back(&object);
  object.setSiblingIndex(SiblingIndex++);
  return &object;
}

// Adds the page's objects without clearing the old ones or showing the panel, and returns the
// height SetMenuPos needs. LastNum set here decides later what action 9, a slot click and
// CloseMenu do. TmpSvNum must be a valid slot index even for pages that concern no slot, because
// the slot's time is read for each page.
float MenuBox::BdyEngine(int num) {
  LastNum = num;
  SiblingIndex = 0;
  MenuContext context;
  context.titleScene = Anim && Anim->Title;
  context.partTwoDone = save->SysVar[Save::Progress] >= Save::Sc2End;
  context.ios = world().input().platform == plat::PlatformKind::Ios;
  context.slotName = TmpSvName;
  context.slotTime = save->UnitsDt[TmpSvNum].GetSaveDateTime();
  context.uid = save->Uid;
  const MenuPage page = Def.Build(num, context);
  for (const MenuIssue& issue : page.issues)
    plat::logAt(plat::LogLevel::Error, FileName, issue.line, issue.message);

  // An empty child name means that the object itself carries the button. A null object passes
  // without a message; only a template that exists but lacks its button is logged.
  auto onClick = [this](plat::SceneObject* object, const char* child, int action) {
    plat::SceneObject* target = object && *child ? object->findChild(child) : object;
    if (target && target->button())
      target->button()->addListener([this, action] { Click(action); });
    else if (object) plat::logError("MenuBox: a menu template lacks its button");
  };
  for (const MenuItem& item : page.items) {
    switch (item.kind) {
      case MenuItem::Kind::Title:
      case MenuItem::Kind::Text: {
        const bool title = item.kind == MenuItem::Kind::Title;
        plat::SceneObject* object = AddObj(title ? MbTitle : MbText);
        if (!object || !object->text()) break;
        // Text with one line break counts as 2 rows and becomes 58 high, which Arrange then uses
        // to place what follows.
        object->text()->text = item.text;
        // A text block is as tall as its rows.
        if (!title)
          object->rect.sizeDelta.y =
              29.0f * static_cast<float>(1 + std::count(item.text.begin(), item.text.end(), '\n'));
        break;
      }
      case MenuItem::Kind::Button: {
        plat::SceneObject* object = AddObj(MbButton);
        if (!object) break;
        // A setting's button shows the draft's value, not the kept one, so reopening the page
        // after a step is enough to refresh it.
        if (plat::Text* label = object->firstTextInChildren()) {
          label->text = item.text;
          if (auto value = Draft.Shown(item.action, GString::GetInstance()))
            label->text += "  " + *value;
        }
        onClick(object, "", item.action);
        break;
      }
      case MenuItem::Kind::Ok: onClick(AddObj(MbOk), "OkBtn", 0); break;
      // OK sends 9, whose meaning depends on the page it was pressed on; Cancel sends 0, the same
      // as the close button.
      case MenuItem::Kind::OkCancel: {
        plat::SceneObject* object = AddObj(MbOkCancel);
        onClick(object, "OkBtn", 9);
        onClick(object, "CancelBtn", 0);
        break;
      }
    }
  }
  return static_cast<float>(page.height);
}

// The page is removed first, but LastNum and the slot fields stay, and the branches below rely on
// them. CloseMenu only hides the panel; a branch that ends the menu must also call Close to tell
// the driver.
void MenuBox::Click(int num) {
  CloseMenu();
  // True only when Anim and its Title are both set, so the branches on it may use Anim->Title
  // without another test.
  const bool title = Anim && Anim->Title;
  switch (num) {
    case 0: Close(); break;
    case 1:
    case 20: OpenPage(2); break;
    case 3: OpenSave(0); break;
    case 4:
      if (LastSvLn != save->sv.Ln) OpenPage(13);
      else Click(8);
      break;
    case 5:
    case 17: OpenPage(3); break;
    case 8:
      // The title scene has no game to leave.
      if (title || !Anim) Close();
      else if (Anim->Scenario) Anim->Scenario->ToTop(0);
      break;
    case 9:
      // One confirmation serves several pages: 21 deletes the remembered slot, 8 overwrites it, 15
      // keeps the settings, and others just close.
      if (LastNum == 21) {
        save->UnitsDt[TmpSvNum].Del(TmpSvNum);
        save->Prefs().commit();
        OpenPage(22);
      } else if (LastNum == 8) {
        SaveInto(TmpSvNum);
      } else {
        // The settings page keeps its draft; after any other page nothing is left on screen.
        if (LastNum == 15) {
          if (Draft.Keep(plat::playerSettings()))
            world().setFullscreen(plat::playerSettings().fullscreen);
          // CloseMenu ran before Keep and put the former volumes back, so the newly kept ones have
          // to be set again.
          world().sound().setVolumes(plat::playerSettings().volumes);
        }
        Close();
      }
      break;
    case 10:
      // The draft must be filled before the page is built, since the button labels read it. Later
      // steps reopen the page without this call, so their changes add up.
      Draft.Begin(plat::playerSettings());
      OpenPage(15);
      break;
    case kTextSpeedAction:
    case kAutoDelayAction:
    case kFullscreenAction:
    case kMusicVolumeAction:
    case kSoundVolumeAction:
    case kVoiceVolumeAction:
    case kMuteAction:
      Draft.Step(num);
      // Closing the page for this click put the kept volumes back: the draft's are heard again.
      world().sound().setVolumes(Draft.Volumes());
      OpenPage(LastNum);
      break;
    case 12:
      // The title never stored the flags and may not have read them yet: read, clear, store.
      if (save->Skip.empty()) save->SkipInit();
      save->ClearSkipData();
      save->DataSave();
      if (title) Anim->Title->TitleStart(true);
      else Close();
      break;
    case 13:
      save->DelAllSaveData();
      save->Prefs().commit();
      if (title) Anim->Title->TitleStart(true);
      else Close();
      break;
    // A locked slot is sent to page 25, for which action 9 has no delete branch.
    case 14: OpenPage(save->UnitsDt[TmpSvNum].IsLocked() ? 25 : 21); break;
    case 15: {
      // Lock returns the page to show next; 0 means there is none, and then nothing is committed.
      const int page = save->UnitsDt[TmpSvNum].Lock(TmpSvNum);
      if (page == 0) {
        Close();
        break;
      }
      save->Prefs().commit();
      OpenPage(page);
      break;
    }
    case 21: httpAccsess("instructions", ""); break;
    case 22: httpAccsess("copyright", ":tokutei"); break;
    case 23:
    case 24: {
      // Encoded, so that an identifier cannot change what the address says.
      const std::string tag = "@uid=" + plat::percentEncodeSegment(save->Uid);
      httpAccsess("support", num == 23 ? tag : tag + ";stat=err");
      break;
    }
    case kBacklogAction:
      Close();
      if (Anim && Anim->Driver) Anim->Driver->OpenBacklog();
      break;
    case kAutoForwardAction:
      Close();
      if (Anim && Anim->Driver) Anim->Driver->ToggleAuto();
      break;
    case 30: ChangeLang("jp"); break;
    case 31: ChangeLang("en"); break;
    case 32: ChangeLang("th"); break;
    default:
      // A number without a case of its own may still open a page; if it names none, the menu
      // closes.
      if (const std::optional<int> page = PageOpenedBy(num)) OpenPage(*page);
      else Close();
      break;
  }
}

void MenuBox::httpAccsess(const std::string& addr, const std::string& tag) {
  const std::string address = WebUrl + "index.php?url=" + addr + ".html" + tag;
  if (!world().openUrl(address)) plat::logError("MenuBox: could not open the web page " + address);
  Close();
}

// Zero opens page 7, for saving, and another value page 10, for loading. Boxes stay in slot order;
// the sorted array serves only to mark the three newest saves.
void MenuBox::OpenSave(int arg) {
  // The slots newest first; an empty slot counts as never saved.
  std::array<const SvUnit*, Save::UnitLength> sorted;
  for (int n = 0; n < Save::UnitLength; ++n) {
    SvUnit& slot = save->UnitsDt[n];
    if (slot.SaveName.empty()) slot.DateTime = 0;
    sorted[n] = &slot;
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SvUnit* a, const SvUnit* b) { return a->DateTime > b->DateTime; });

  ClearPage();
  MenuPanel->rect.sizeDelta = {720, 200};
  MenuPanel->rect.anchoredPosition = {0, 400};
  if (CloseBtn) CloseBtn->rect.anchoredPosition = {298, 420};
  // This must come before the boxes are added: it restarts the sibling index and sets the LastNum
  // by which SaveClick tells saving from loading.
  BdyEngine(arg != 0 ? 10 : 7);

  const GString& labels = GString::GetInstance();
  for (int n = 0; n < Save::UnitLength; ++n) {
    plat::SceneObject* box = AddObj(SaveBox);
    if (!box) break;
    const SvUnit& slot = save->UnitsDt[n];
    plat::SceneObject* number = box->findChild("SvNum");
    plat::SceneObject* order = box->findChild("SvOrder");
    plat::SceneObject* button = box->findChild("Button");
    plat::SceneObject* text = button ? button->findChild("Text") : nullptr;
    if (!number || !number->text() || !order || !order->image() || !button || !text ||
        !text->text()) {
      plat::logError("MenuBox: \"Prefabs/SaveBox\" lacks SvNum, SvOrder, Button or Button/Text");
      break;
    }
    number->text()->text = std::to_string(n + 1);
    order->setActive(false);
    const bool full = !slot.SaveName.empty();
    if (full) {
      // Ranks are matched by time, so equal times share the better mark: with times 50, 90, 90 and
      // 70, both 90s get mark 0, 70 gets mark 2 and 50 gets none.
      for (int r = 0; r < 3; ++r)
        if (slot.DateTime == sorted[r]->DateTime) {
          order->image()->picture = "Common/parts/SvOr" + std::to_string(r);
          order->setActive(true);
          break;
        }
      if (slot.IsLocked()) {
        // The lock uses the same image as the rank, so a locked slot shows no rank.
        order->image()->picture = "Common/parts/SvLock";
        order->setActive(true);
      }
    }
    plat::PointerHandlers& handlers = button->addPointerHandlers();
    handlers.onDown = [this, n](plat::Vec2) { SaveMdown(n); };
    handlers.onUp = [this](plat::Vec2) { SaveMup(); };
    const Part part = full ? PartOf(slot.Season) : Part{"", ""};
    text->text()->text = std::string("<size=28><color=") + part.color + ">" +
                         labels.Label(part.key).value_or("") + "</color></size> " + slot.SaveName;
    if (full)
      text->text()->text += "\n<size=18><color=grey>" + slot.GetSaveDateTime() + "</color></size>";
    // A slot without a picture also loses its in-memory file, or the picture of an earlier save
    // would stay behind.
    const std::optional<std::string> picture = full ? save->Pictures.Load(n) : std::nullopt;
    if (picture) ShowSlotPicture(*button, n, *picture);
    else world().resources().removeFile(SlotPictureFile(n));
  }
  DispMenuPanel(true);
}

void MenuBox::ShowSlotPicture(plat::SceneObject& button, int num, const std::string& png) {
  // The resources keep the bytes shown last: the same picture again keeps the drawn textures.
  plat::Resources& resources = world().resources();
  if (resources.loadFile(SlotPictureFile(num)) != png) resources.putFile(SlotPictureFile(num), png);
  plat::SceneObject& shown = world().createObject("SvPicture", &button);
  shown.rect.sizeDelta = {44, 66};
  shown.rect.anchoredPosition = {-228, 0};
  plat::Image& image = shown.addImage();
  image.picture = SlotPictureName(num);
  // The picture lies over the button and must let presses through to it.
  image.raycastTarget = false;
  if (plat::SceneObject* label = button.findChild("Text")) {
    label->rect.anchoredPosition.x += 50;
    label->rect.sizeDelta.x -= 50;
  }
}

// Only remembers the slot and starts the timing; the action waits for the release or the long
// press. LongPress is 1 while a full slot is held, 2 once the press has fired and 0 otherwise. An
// empty slot stays at 0 but still gets its click on release.
void MenuBox::SaveMdown(int num) {
  if (num < 0 || num >= Save::UnitLength || !Anim) return;
  TmpSvNum = num;
  TmpSvName = save->UnitsDt[num].SaveName;
  Anim->Ctime = 0;
  // A long press that fired leaves 2 behind when its box is gone before the release.
  Anim->LongPress = 0;
  if (Full(num)) Anim->LongPress = 1;
}

void MenuBox::SaveMup() {
  if (!Anim) return;
  // The state is read before it is cleared: a release after a fired long press must not count as a
  // click on the slot as well.
  const int was = Anim->LongPress;
  Anim->LongPress = 0;
  if (was != 2) SaveClick(TmpSvNum);
}

void MenuBox::SaveLongPress() {
  if (!Anim) {
    plat::logError("MenuBox: no stage command engine was given to the menu panel");
    return;
  }
  Anim->LongPress = 2;
  if (!Full(TmpSvNum)) {
    Anim->LongPress = 0;
    return;
  }
  CloseMenu();
  // Page 20 is for a locked slot and page 19 for an unlocked one; both find the slot through
  // TmpSvNum and TmpSvName, set when the press began.
  OpenMenu(save->UnitsDt[TmpSvNum].IsLocked() ? 20 : 19);
}

void MenuBox::SaveClick(int num) {
  if (num < 0 || num >= Save::UnitLength) return;
  const SvUnit& slot = save->UnitsDt[num];
  if (LastNum == 10) {
    if (!Full(num) || !Anim) return;
    CloseMenu();
    // The slot number has to be in place before the queued "$23 1" changes the scene.
    save->ExecScn = num;
    Anim->Add("$22 3");
    Anim->Add("#30");
    Anim->Add("$23 1");
  } else if (LastNum == 7) {
    CloseMenu();
    if (slot.IsLocked()) {
      OpenPage(25);
      return;
    }
    // Both fields are set before a page opens because BdyEngine reads them. A full slot goes
    // through page 8, whose OK comes back as action 9 and saves; an empty one is written at once.
    TmpSvNum = num;
    TmpSvName = slot.SaveName;
    if (Full(num)) {
      OpenPage(8);
      return;
    }
    SaveInto(num);
  }
}

// Unlike OpenMenu, this does not clear the old page, so the caller must have done so, as Click
// does through CloseMenu.
void MenuBox::OpenPage(int num) {
  const float h = BdyEngine(num);
  SetMenuPos(h);
  DispMenuPanel(true);
}

void MenuBox::Close() {
  if (Anim && Anim->Driver) Anim->Driver->CloseMenuPanel();
}

void MenuBox::ClearPage() {
  for (plat::SceneObject* object : MenuList) world().destroy(*object);
  MenuList.clear();
  // A slot box taken away while held (the back key closes the panel) gets no release: its long
  // press must not fire later over whatever the screen shows then.
  if (Anim && Anim->TimingPress()) Anim->LongPress = 0;
}

// Stacks the active children from the top edge; inactive ones take no room. Heights 150 and 100
// are placed at 19 and 174, and the panel becomes 279 - 5 + 19 = 293 high. A short or empty page
// keeps 200.
void MenuBox::Arrange() {
  constexpr float kPadding = 19, kSpacing = 5;
  float y = kPadding;
  for (const auto& child : MenuPanel->children()) {
    if (!child->activeSelf()) continue;
    plat::RectTransform& rect = child->rect;
    // Anchors and pivot move to the top edge, otherwise the negative offset would not measure down
    // from the panel's top.
    rect.anchorMin.y = rect.anchorMax.y = rect.pivot.y = 1;
    rect.anchoredPosition.y = -y;
    y += child->rectSize().y + kSpacing;
  }
  MenuPanel->rect.sizeDelta.y = std::max(200.0f, y - kSpacing + kPadding);
}

// A slot counts as full by its name alone, and an index out of range as not full.
bool MenuBox::Full(int num) const {
  return num >= 0 && num < Save::UnitLength && !save->UnitsDt[num].SaveName.empty();
}

void MenuBox::SaveInto(int num) {
  std::optional<SvUnit::SavePoint> at;
  // Without a scenario the save point stays empty and the save still goes ahead.
  if (Anim && Anim->Scenario) at = Anim->Scenario->CurrentSavePoint();
  save->sv.DataSave(num, at, ScreenAtOpen);
  // Recorded after saving, so that action 4 can leave without page 13 until the line changes. The
  // name is refreshed too, because page 9 is built from it.
  LastSvLn = save->sv.Ln;
  TmpSvName = save->sv.SaveName;
  OpenPage(9);
}

void MenuBox::ChangeLang(const char* lang) {
  if (Anim && Anim->Content) Anim->Content->ChangeLang(lang);
}
