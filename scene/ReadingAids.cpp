/*
 * Follows the game scene's dialogue each frame, feeding finished lines to the backlog and pressing
 * on by itself when auto-forward asks for it. Update looks at the line first, then lets an open
 * backlog page take the input, and last handles the keys, the tap and the auto-forward timer.
 */
#include "scene/ReadingAids.h"

#include "platform/Settings.h"
#include "platform/World.h"
#include "scenario/GString.h"
#include "scene/Common.h"
#include "scene/GameMain.h"

ReadingAids::ReadingAids(Common& driver) : Page(driver.world()), driver_(driver) {
  mark_ = driver.world().find("AutoMark");
  if (!mark_) return;
  mark_->setActive(false);
  if (plat::Text* text = mark_->firstTextInChildren())
    text->text = GString::GetInstance().Label("AUTO_MARK").value_or("AUTO");
}

bool ReadingAids::WaitingForTap() const {
  const GameMain* game = driver_.GameMain;
  return game && game->WaitsForTap();
}

std::string ReadingAids::ShownSpeaker() const {
  const GameMain* game = driver_.GameMain;
  const bool shown = game && game->TalkWaku && game->TalkWaku->activeInHierarchy() && game->talk;
  return shown ? game->talk->text : "";
}

std::string ReadingAids::ShownText() const {
  const GameMain* game = driver_.GameMain;
  return game && game->serifu ? game->serifu->text : "";
}

void ReadingAids::WatchLine() {
  const std::string text = ShownText();
  // The flag latches until a line is recorded: text going "A", "B", "A" before the button appears
  // still counts as new, while a button that returns over an unchanged "A" adds nothing.
  if (text != lastLine_) lineChanged_ = true;
  const bool waiting = WaitingForTap();
  if (waiting && !waiting_ && lineChanged_) {
    Log.Shown(ShownSpeaker(), text);
    lastLine_ = text;
    lineChanged_ = false;
  }
  waiting_ = waiting;
}

void ReadingAids::ShowAgain() {
  Log.TakeBackShown();
  // The replayed text may equal lastLine_, which the comparison in WatchLine would take for no
  // change.
  lineChanged_ = true;
}

void ReadingAids::PartStarted() {
  Log = {};
  lastLine_.clear();
  lineChanged_ = true;
}

void ReadingAids::OpenBacklog() {
  if (driver_.MenuOpen()) return;
  Page.Open(Log);
}

void ReadingAids::SetAuto(bool on) {
  Auto.Set(on);
  if (mark_) mark_->setActive(on);
}

bool ReadingAids::Update(float dt, const plat::InputSnapshot& in) {
  // A line may finish while the page is open: the page shows it the next time.
  WatchLine();
  if (Page.IsOpen()) {
    Page.Update(in);
    // Leaving here also keeps the auto-forward delay from being advanced behind the page.
    return true;
  }
  if (!driver_.MenuOpen()) {
    if (in.wheel > 0 || in.backlogKeyDown) {
      OpenBacklog();
      return true;
    }
    if (in.autoKeyDown) SetAuto(!Auto.On());
  }
  // Comes before the timer, so Auto.Update already sees auto-forward off in the frame of the tap.
  if (driver_.Tapped(in) && Auto.On()) SetAuto(false);
  if (Auto.Update(dt, WaitingForTap(), ShownText(), plat::playerSettings().autoDelayMs) &&
      driver_.Scene)
    driver_.Scene->TouchScreen();
  return false;
}
