#include "scene/BacklogPage.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/World.h"
#include "scenario/GString.h"

namespace {

// The dialogue window's text: its size and width (scenes/Game.json, "Serifu").
constexpr float kTextSize = 25;
constexpr float kTextWidth = 404;
// A line's height in ems as the renderer's fonts and the text's line spacing set it, per script,
// measured on the demo's screenshots with a little to spare.
constexpr float kThaiLine = 2.1f;
constexpr float kLatinLine = 1.55f;
constexpr float kJapaneseLine = 1.35f;
// Above each text its speaker's line, below it a gap; the title and the close button keep a
// band of the page at the top and at the bottom.
constexpr float kNameHeight = 32;
constexpr float kRowGap = 22;
constexpr float kViewTop = 96;
constexpr float kViewBottom = 112;

// A choice taken is marked in gold, apart from the speakers' names.
constexpr plat::Color kChoiceColor{1, 0.82f, 0.48f, 1};

std::string LabelOr(const char* key, const char* fallback) {
  return GString::GetInstance().Label(key).value_or(fallback);
}

void SetText(plat::SceneObject* object, const std::string& text) {
  if (object && object->text()) object->text()->text = text;
}

/// A character's width in ems, on the wide side: Thai vowel and tone marks stand above or below
/// their letter and take none.
float Width(char32_t c) {
  const bool thaiMark = c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
  if (thaiMark) return 0;
  return c >= 0x2E80 ? 1.0f : 0.6f;
}

}  // namespace

BacklogPage::BacklogPage(plat::World& world) : world_(world) {
  page_ = world.find("Backlog");
  if (!page_) {
    // A layout made before the backlog existed plays on without one.
    plat::logDiagnostic("BacklogPage: the scene has no object \"Backlog\"");
    return;
  }
  page_->setActive(false);
  rowTemplate_ = world.loadTemplate("Prefabs/BacklogRow");
  plat::SceneObject* close = page_->findChild("BacklogClose");
  if (close && close->button()) close->button()->addListener([this] { Close(); });
}

bool BacklogPage::IsOpen() const { return page_ && page_->activeSelf(); }

int BacklogPage::EstimatedLines(const std::string& text, float fontSize, float width) {
  int lines = 0;
  float run = 0;  // em of the paragraph so far
  auto endParagraph = [&] {
    // One character to spare: a line may break early to keep a mark off its start.
    const float em = width / fontSize;
    lines += std::max(1, static_cast<int>(std::ceil((run + 1) / em)));
    run = 0;
  };
  for (std::size_t i = 0; i < text.size();) {
    const plat::CodePoint cp = plat::utf8At(text, i);
    i += cp.size;
    if (cp.value == U'\n') {
      endParagraph();
      continue;
    }
    run += Width(cp.value);
  }
  endParagraph();
  return lines;
}

float BacklogPage::LineHeight(const std::string& text, float fontSize) {
  float em = kJapaneseLine;
  for (std::size_t i = 0; i < text.size();) {
    const plat::CodePoint cp = plat::utf8At(text, i);
    i += cp.size;
    if (cp.value >= 0x0E00 && cp.value <= 0x0E7F) return kThaiLine * fontSize;
    if (cp.value < 0x2E80 && cp.value > U' ') em = kLatinLine;
  }
  return em * fontSize;
}

void BacklogPage::Open(const Backlog& log) {
  if (!page_) return;
  for (const Row& row : rows_) world_.destroy(*row.object);
  rows_.clear();
  SetText(page_->findChild("BacklogTitle"), LabelOr("BACKLOG_TITLE", "ログ"));
  if (plat::SceneObject* close = page_->findChild("BacklogClose"))
    if (plat::Text* label = close->firstTextInChildren())
      label->text = LabelOr("BACKLOG_CLOSE", "とじる");
  const std::string choiceMark = LabelOr("BACKLOG_CHOICE", "▶ 選択");
  if (rowTemplate_) {
    for (const BacklogLine& line : log.Lines()) {
      plat::SceneObject& row = world_.instantiate(*rowTemplate_, {}, page_);
      plat::SceneObject* name = row.findChild("Name");
      SetText(name, line.choice ? choiceMark : line.speaker);
      if (line.choice && name && name->text()) name->text()->color = kChoiceColor;
      SetText(row.findChild("Text"), line.text);
      const int lines = EstimatedLines(line.text, kTextSize, kTextWidth);
      rows_.push_back(
          {&row,
           kNameHeight + static_cast<float>(lines) * LineHeight(line.text, kTextSize) + kRowGap});
    }
  }
  // Above the choice buttons and everything else the scene put on the canvas since it started.
  page_->setAsLastSibling();
  page_->setActive(true);
  dragging_ = false;
  top_ = LastTop();
  Layout();
}

void BacklogPage::Close() {
  if (!page_) return;
  page_->setActive(false);
  for (const Row& row : rows_) world_.destroy(*row.object);
  rows_.clear();
  dragging_ = false;
}

float BacklogPage::ViewHeight() const { return world_.canvasSize().y - kViewTop - kViewBottom; }

int BacklogPage::LastTop() const {
  float used = 0;
  int top = static_cast<int>(rows_.size());
  while (top > 0 && used + rows_[top - 1].height <= ViewHeight()) used += rows_[--top].height;
  // A row taller than the view still shows, alone.
  return std::min(top, std::max(0, static_cast<int>(rows_.size()) - 1));
}

bool BacklogPage::Scroll(int rows) {
  const int next = std::clamp(top_ + rows, 0, LastTop());
  if (next == top_) return false;
  top_ = next;
  Layout();
  return true;
}

void BacklogPage::Layout() {
  float used = 0;
  bool full = false;
  shown_ = 0;
  for (int k = 0; k < static_cast<int>(rows_.size()); ++k) {
    const Row& row = rows_[k];
    // From the top row on, as many as fit; the top row even when it alone does not.
    full = full || (k >= top_ && shown_ > 0 && used + row.height > ViewHeight());
    const bool show = k >= top_ && !full;
    row.object->setActive(show);
    if (!show) continue;
    row.object->rect.anchoredPosition = {0, -kViewTop - used};
    used += row.height;
    ++shown_;
  }
}

void BacklogPage::Update(const plat::InputSnapshot& in) {
  if (!IsOpen()) return;
  if (in.backKeyDown || in.rightDown) {
    Close();
    return;
  }
  // The wheel turned down at the end goes back to the game.
  if (in.wheel < 0 && top_ >= LastTop()) {
    Close();
    return;
  }
  int rows = -in.wheel;
  const int page = std::max(1, shown_);
  if (in.backlogKeyDown) rows -= page;
  if (in.tapKeyDown) rows += page;
  if (in.lineUpKeyDown) rows -= 1;
  if (in.lineDownKeyDown) rows += 1;
  // A finger moving up pulls the later rows up into view.
  const float y = world_.screenToCanvas(in.pointerPosition).y;
  if (in.pointerDown) {
    dragging_ = true;
    dragY_ = y;
    dragLeft_ = 0;
  } else if (dragging_ && in.pointerHeld) {
    dragLeft_ += y - dragY_;
    dragY_ = y;
    while (dragLeft_ >= DragPerRow) {
      ++rows;
      dragLeft_ -= DragPerRow;
    }
    while (dragLeft_ <= -DragPerRow) {
      --rows;
      dragLeft_ += DragPerRow;
    }
  }
  if (in.pointerUp) dragging_ = false;
  if (rows != 0) Scroll(rows);
}
