#pragma once
// BacklogPage: the scrolling page of the backlog's lines over the game scene.
//
// It binds the game scene's object "Backlog" (the page, a full-canvas picture that takes every
// press, so nothing under it can be pressed), its title "BacklogTitle" and its close button
// "BacklogClose", and makes one row from the template "Prefabs/BacklogRow" per line when it
// opens: "Name" shows the speaker (or the choice mark), "Text" the text, in the size and width
// of the dialogue window's text, so the renderer breaks its lines as the window does. A row's
// height is reckoned from its text: its lines (a full-width character is one em, others about
// six tenths, with a character to spare on each line) times the height of a line in the
// tallest script it holds (Thai lines stand taller than Latin ones, and those than Japanese),
// so that rows never overlap. The page opens scrolled
// to the newest line at the bottom and scrolls by whole rows. Texts come from the label table
// ("BACKLOG_TITLE", "BACKLOG_CLOSE", "BACKLOG_CHOICE"), so each language has its own. A scene
// without the page objects has no backlog page (a diagnostic line says so). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "scene/Backlog.h"

namespace plat {
class SceneObject;
struct Template;
class World;
}  // namespace plat

class BacklogPage {
 public:
  /// Rows a full drag of this many canvas units scrolls by one.
  static constexpr float DragPerRow = 60;

  explicit BacklogPage(plat::World& world);

  bool IsOpen() const;
  /// Shows `lines`, the newest at the bottom, above everything else on the canvas.
  void Open(const Backlog& lines);
  void Close();
  /// The open page's frame: the wheel, drags and keys scroll it; the wheel down past the end,
  /// the back key and the right button close it.
  void Update(const plat::InputSnapshot& in);

  /// Scrolls by `rows` (down when positive); false when it is already at that end.
  bool Scroll(int rows);
  /// The first row shown and how many are shown.
  int Top() const { return top_; }
  int Shown() const { return shown_; }

  /// Lines of text a row shows for `text` at `fontSize` in a box `width` wide (an estimate that
  /// errs on the high side).
  static int EstimatedLines(const std::string& text, float fontSize, float width);
  /// The height of one line of `text` at `fontSize`, for the tallest script in it.
  static float LineHeight(const std::string& text, float fontSize);

 private:
  struct Row {
    plat::SceneObject* object = nullptr;
    float height = 0;
  };

  /// Shows the rows from `top_` that fit the view, hides the others.
  void Layout();
  /// The height between the title and the close button.
  float ViewHeight() const;
  /// The lowest `top_` from which the last row shows.
  int LastTop() const;

  plat::World& world_;
  plat::SceneObject* page_ = nullptr;
  std::shared_ptr<const plat::Template> rowTemplate_;
  std::vector<Row> rows_;
  int top_ = 0;
  int shown_ = 0;
  bool dragging_ = false;
  float dragY_ = 0;     ///< Canvas y of the pointer at the last frame of the drag.
  float dragLeft_ = 0;  ///< Drag not yet turned into rows.
};
