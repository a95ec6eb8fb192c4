#include "content/Loading.h"

#include <cstdio>

#include "persist/Save.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "scenario/GString.h"

Loading::Loading(Save& save) : save(&save), Lang2Int{{"jp", 1}, {"en", 2}, {"th", 3}} {}

std::string Loading::SizeText(std::uint64_t totalBytes) {
  const std::uint64_t mib = totalBytes >> 20;
  return (mib == 0 ? std::string() : std::to_string(mib)) + ".0";
}

std::string Loading::PercentText(float p) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", static_cast<double>(p) * 100.0);
  return text;
}

std::string Loading::SizePrompt(std::uint64_t totalBytes) {
  return "追加データをダウンロードします。\nデータのサイズは、約" + SizeText(totalBytes) +
         "MBです。\nWiFi 環境でのダウンロードを\nお勧めします。";
}

plat::SceneObject& Loading::Bind(const char* name) {
  if (plat::SceneObject* found = world().find(name)) return *found;
  plat::logError("scenes/Loading: the layout has no object \"" + std::string(name) + "\"");
  plat::SceneObject& made = world().createObject(name);
  made.setActive(false);
  return made;
}

void Loading::start() {
  // Creation: the manager, made now if no scene has made it yet.
  Bundle = &PersistAsset::instance(world());

  vpos = std::make_unique<Vpos>(world());
  vpos->SetCanvasSize();
  deltaTime = 0;
  LastPercent.clear();
  BtnOK = &Bind("BtnOK");
  plat::Button& ok = BtnOK->button() ? *BtnOK->button() : BtnOK->addButton();
  ok.addListener([this] { ButtonClick(); });
  Mess = &Bind("Mess");
  plat::SceneObject& percent = Bind("Percent");
  Percent = percent.text() ? percent.text() : &percent.addText();
  BarMask = &Bind("BarMask");
  ProgressBar = &Bind("ProgressBar");
  RtProgress = &ProgressBar->rect;
  PVect = {-512, -284};
  RtProgress->anchoredPosition = PVect;
  BarMask->setActive(false);
  ProgressBar->setActive(false);
  MessTxt = Mess->text() ? Mess->text() : &Mess->addText();
  Hime = &Bind("HimeIMG");

  switch (Bundle->task) {
    case PersistAsset::Task::FirstDl:
      state = State::BeforeDl;
      if (Bundle->NetCheck()) {
        LoadDlInfo();
      } else {
        ShowMessage(NoNetworkText);
        BtnOK->setActive(true);
      }
      break;
    case PersistAsset::Task::ChangeLang:
      if (Lang2Int.contains(Bundle->Lang)) {
        state = State::BeforeDl;
        ShowMessage(ChangeLangText);
      } else {
        plat::logDiagnostic("定義されていない言語への変更 : " + Bundle->Lang);
        state = State::Error;
      }
      break;
    case PersistAsset::Task::Update: break;
  }
}

void Loading::ShowMessage(const std::string& text) { MessTxt->text = text; }

void Loading::SetBar(float p) {
  PVect.x = p * 512 - 512;
  RtProgress->anchoredPosition = PVect;
}

void Loading::LoadDlInfo() {
  listAsked_ = true;
  world().routines().start(owner(), Bundle->ReadBundleInfo([this] { DispDlInfo(); }));
}

void Loading::DispDlInfo() {
  listAsked_ = false;
  // A language change that would not bring its language (a list without it, or a page that
  // is no list at all) fails before anything is fetched.
  std::string missing;
  if (Bundle->task == PersistAsset::Task::ChangeLang && !Bundle->LeavesContentInLang(&missing)) {
    plat::logError("the server list has no bundle in the language \"" + Bundle->Lang + "\"" +
                   (missing.empty() ? "" : " for \"" + missing + "\""));
    ShowFailure();
    return;
  }
  ShowMessage(SizePrompt(Bundle->GetToalSize()));
  BtnOK->setActive(true);
  state = State::DownloadInfo;
}

void Loading::ButtonClick() {
  switch (state) {
    case State::BeforeDl:
      // A list reading in flight is not started twice; one that failed is read again.
      if (Bundle->ReadingList()) return;
      if (Bundle->NetCheck()) LoadDlInfo();
      break;
    case State::DownloadInfo:
      ShowMessage(DownloadingText);
      BtnOK->setActive(false);
      BarMask->setActive(true);
      ProgressBar->setActive(true);
      // Each download starts its watch and its bar afresh.
      deltaTime = 0;
      LastPercent.clear();
      Percent->text = PercentText(0);
      SetBar(0);
      state = State::Downloading;
      downloadedSomething_ = false;
      for (const auto& [key, e] : Bundle->Bundles) downloadedSomething_ |= e.NeedLoad;
      Bundle->AssetBundleDownload([this] { LoadEnd2(); });
      world().routines().start(owner(), HimeOyogi());
      break;
    case State::Success: world().loadScene("Title"); break;
    case State::Error: world().quit(); break;
    case State::Downloading: break;
  }
}

plat::Routine Loading::HimeOyogi() {
  const int run = ++himeRun_;
  co_await plat::Seconds{1.5f};
  if (run != himeRun_) co_return;  // stopped while it waited
  Hime->setActive(true);
  if (plat::Animator* a = Hime->animator()) a->play("Hiraoyogi");
}

void Loading::HimeStop() {
  ++himeRun_;
  if (!Hime->activeSelf()) return;
  if (plat::Animator* a = Hime->animator()) a->play("idle");
  Hime->setActive(false);
}

void Loading::ShowFailure() {
  ShowMessage(FailedText);
  Mess->setActive(true);
  ++himeRun_;
  Hime->setActive(false);
  BtnOK->setActive(true);
  state = State::BeforeDl;
}

void Loading::DownloadFailed() {
  plat::logDiagnostic("Loading Error = 90");
  ShowFailure();
  if (Bundle->task == PersistAsset::Task::FirstDl) Bundle->ClearBundles();
}

void Loading::update(float dt) {
  // A list reading that ended without its callback failed (logged by the manager).
  if (listAsked_ && !Bundle->ReadingList()) {
    listAsked_ = false;
    ShowFailure();
  }
  switch (Bundle->state) {
    case PersistAsset::State::NetError:
      // A download that failed on its own ends in NetError in one frame, without the Abort
      // this scene would have seen: both end here.
      if (state == State::Error || state == State::Downloading) DownloadFailed();
      break;
    case PersistAsset::State::Abort: state = State::Error; break;
    case PersistAsset::State::DownLoading: {
      const float p = Bundle->DownloadProgress() * 0.99f;
      const std::string text = PercentText(p);
      Percent->text = text;
      SetBar(p);
      if (text == LastPercent) {
        // Once every bundle has arrived the files go to the disk: nothing left can stall.
        if (Bundle->DownloadingConut > 0) deltaTime += dt;
        if (deltaTime > StallSeconds) {
          plat::logDiagnostic("Abort指示");
          Bundle->state = PersistAsset::State::Abort;
          state = State::Error;
          deltaTime = 0;
        }
      } else {
        LastPercent = text;
        deltaTime = 0;
      }
      break;
    }
    default: break;
  }
}

void Loading::onFocus(bool focused) {
  plat::logDiagnostic(std::string("Focus変化:") + (focused ? "True" : "False"));
  if (focused || Bundle->state != PersistAsset::State::DownLoading) return;
  Bundle->state = PersistAsset::State::Abort;
  state = State::Error;
}

void Loading::onScreenResize() {
  if (vpos) vpos->SetCanvasSize();
}

void Loading::ReloadLabels() {
  if (auto table = world().resources().load("Common/GStrings", plat::ResourceKind::Text))
    GString::Create(*table);
}

void Loading::LoadEnd2() {
  // What this changes in memory, put back if the store does not take it.
  const auto sysVar = save->SysVar;
  const auto slots = save->UnitsDt;
  const auto skip = save->Skip;
  // New files are in place: what the game read once per process is read again from them.
  if (downloadedSomething_) {
    ReloadLabels();
    save->Skip.clear();
  }
  if (Bundle->task == PersistAsset::Task::ChangeLang) {
    save->SysVar[Save::Language] = Lang2Int[Bundle->Lang];
    save->SkipInit();
    // The slots hold lines of the content they were saved in; unchanged content keeps them.
    if (downloadedSomething_) save->DelAllSaveData();
  } else if (downloadedSomething_) {
    save->SkipInit();
  }
  // One commit for the bundle list, the variants, the language and the slots.
  const bool stored = save->DataSave();
  Bundle->SettleDownload(stored);
  if (!stored) {
    save->SysVar = sysVar;
    save->UnitsDt = slots;
    save->Skip = skip;
    if (downloadedSomething_) ReloadLabels();  // from the files put back
    DownloadFailed();
    return;
  }
  Percent->text = "100.0 %";
  PVect.x = 0;
  RtProgress->anchoredPosition = PVect;
  HimeStop();
  ShowMessage(FinishedText);
  BtnOK->setActive(true);
  state = State::Success;
}

bool Loading::idle() const {
  // Once every transfer has stopped nothing else runs, but the next frame still has the failure
  // to show (see `update`).
  const bool failurePending = Bundle && Bundle->state == PersistAsset::State::NetError &&
                              (state == State::Error || state == State::Downloading);
  // A list reading that has ended without its callback has its failure text still to show.
  const bool listFailurePending = Bundle && listAsked_ && !Bundle->ReadingList();
  return !failurePending && !listFailurePending;
}

bool Loading::BotMayPressOK() const {
  if (!BtnOK || !BtnOK->activeInHierarchy()) return false;
  if (MessTxt->text == FailedText || MessTxt->text == NoNetworkText) return false;
  return !(state == State::BeforeDl && Bundle->state == PersistAsset::State::NetError);
}
