#pragma once
// Loading: the component of the scene "Loading", where content bundles download with the player
// watching. It reads the server bundle list, shows the size prompt, downloads on OK with a
// progress bar, a percentage and a swimming character, aborts when the percentage stalls for
// more than 15 s or the application loses the focus, and after a language change records the
// language, reads the label table and the read-line flags again from the new files and deletes
// the save slots. OK then leads to "Title".
//
// It runs in frame callbacks, the OK button's click handler and stepped routines, on the main
// thread. A failed list reading, a language change whose list does not bring the language, and
// a failed download or commit, whatever the task, show the failure text and OK and go back to
// `BeforeDl` (a failed first download also clears the catalogue); the language is recorded only
// in the commit that stores its bundles. A language not in `Lang2Int` ends in `Error`, whose OK
// quits. An object the layout lacks is logged and made empty, so the scene
// still runs.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "content/PersistAsset.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "stage/Vpos.h"

class Save;

class Loading : public plat::Behaviour {
 public:
  enum class State { BeforeDl = 0, DownloadInfo = 1, Downloading = 2, Success = 6, Error = 90 };

  /// Seconds the percentage may stay the same during a download.
  static constexpr float StallSeconds = 15.0f;
  static constexpr const char* NoNetworkText =
      "ネットワークに接続されていません。\n通信環境をお確かめください。";
  static constexpr const char* ChangeLangText = "言語データをダウンロードします";
  static constexpr const char* DownloadingText =
      "データをダウンロード中です。\nアプリを終了しないでください。";
  static constexpr const char* FailedText =
      "通信エラーが起こりました。\n通信状況を確かめて下さい。\n(再ダウンロードします)";
  static constexpr const char* FinishedText =
      "ダウンロードが終了しました。\n「OK」ボタンを押してください。";

  /// `save` is the system data the language change stages its language and slots in.
  explicit Loading(Save& save);

  /// A total size in bytes as the prompt shows it: whole MiB with the pattern "#.0" (12.0, .0).
  static std::string SizeText(std::uint64_t totalBytes);
  /// A fraction with the pattern "##0.0 %" (25.0 %, 0.0 %).
  static std::string PercentText(float p);
  /// The prompt shown once the list has been read.
  static std::string SizePrompt(std::uint64_t totalBytes);

  void ButtonClick();
  void LoadDlInfo();
  void DispDlInfo();
  plat::Routine HimeOyogi();
  void HimeStop();
  void LoadEnd2();

  /// Whether a player bot should press OK now: the button is shown and pressing it leads on
  /// (not on the failure or no-network text, and not again after a failed list reading).
  bool BotMayPressOK() const;
  plat::SceneObject* OkButton() const { return BtnOK; }

  /// Busy while a failed list reading or a failed or aborted download has yet to show its
  /// failure text.
  bool idle() const override;
  void start() override;
  void update(float dt) override;
  void onFocus(bool focused) override;
  /// A screen of a new shape gets the canvas a start on it would choose.
  void onScreenResize() override;

  std::unique_ptr<Vpos> vpos;
  plat::SceneObject* BtnOK = nullptr;
  plat::SceneObject* Mess = nullptr;
  plat::Text* MessTxt = nullptr;
  plat::SceneObject* BarMask = nullptr;
  plat::SceneObject* ProgressBar = nullptr;
  plat::RectTransform* RtProgress = nullptr;
  plat::Vec2 PVect{-512, -284};
  plat::Text* Percent = nullptr;
  std::string LastPercent;
  plat::SceneObject* Hime = nullptr;
  float deltaTime = 0;
  Save* save = nullptr;
  PersistAsset* Bundle = nullptr;
  State state = State::BeforeDl;
  std::map<std::string, int> Lang2Int;

 private:
  /// The scene object by name; an empty one (and a logged error) when the layout lacks it.
  plat::SceneObject& Bind(const char* name);
  void ShowMessage(const std::string& text);
  /// Shows the bar at fraction p of its way.
  void SetBar(float p);
  /// The failure text and OK, back to `BeforeDl`.
  void ShowFailure();
  /// A failed download: the failure text; a first download also clears the catalogue.
  void DownloadFailed();
  /// Reads the label table again from the resources in place.
  void ReloadLabels();

  int himeRun_ = 0;  ///< Counts the swims started and stopped; a pending start checks it.
  bool downloadedSomething_ = false;
  bool listAsked_ = false;  ///< A list reading was started and has not called back.
};
