/*
 * Turns a script of JSON lines into InputStep values, then plays them into the input snapshot one
 * frame at a time. While parsing, a fault travels as a ScriptError up to parseInputScript, which
 * returns it as one message with file and line. At run time feed() is the entry: it waits for
 * due(), lets begin() fix the finger positions, then hands the frame to play(). The shared state
 * is next_, running_ and elapsed_: steps_[next_] stays the running step until its release moves
 * next_ on. A target that cannot be resolved fills failure_, and from then on feed() does nothing.
 */
#include "platform/ScriptedInput.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Finger.h"
#include "platform/Keys.h"
#include "platform/RichText.h"
#include "platform/Utf8.h"
#include "platform/World.h"

namespace plat {
namespace {

using nlohmann::json;

// Small enough for the casts to int in step(), and for elapsed_ to count one past it on a drag.
constexpr std::int64_t kMaxFrames = 1'000'000;  // about four and a half hours at 60 frames a second
constexpr double kMaxSeconds = 16'000;          // about as long as the most frames
// Applied to the double before it is narrowed; a float still holds whole numbers of this size
// exactly.
constexpr double kMaxPixel = 1'000'000;
constexpr int kMaxNotches = 1000;

// Thrown by the parsing helpers and caught in parseInputScript, which puts the file name and line
// number in front, so a reason carries neither.
struct ScriptError {
  std::string reason;
};

// Reads a required count between lo and kMaxFrames, both included. 3.0 is refused because JSON
// reads it as a floating-point number. An unsigned value too big for 64 signed bits turns negative
// in get() and so fails the test against lo, which must not be negative.
std::int64_t frameCount(const json& step, const char* key, std::int64_t lo) {
  const auto it = step.find(key);
  if (it == step.end()) throw ScriptError{std::string("\"") + key + "\" is missing"};
  if (!it->is_number_integer() || it->get<std::int64_t>() < lo ||
      it->get<std::int64_t>() > kMaxFrames)
    throw ScriptError{std::string("\"") + key + "\" must be a whole number of frames from " +
                      std::to_string(lo) + " to " + std::to_string(kMaxFrames)};
  return it->get<std::int64_t>();
}

// Whole and fractional numbers both pass: 2 and 0.5 are fine, 0 and 16001 are not.
double seconds(const json& value) {
  if (!value.is_number() || !(value.get<double>() > 0) || value.get<double>() > kMaxSeconds)
    throw ScriptError{"\"seconds\" must be a number of seconds above 0, at most " +
                      std::to_string(static_cast<int>(kMaxSeconds))};
  return value.get<double>();
}

// `what` is the script key being read; it opens the message so the reader knows which point is
// meant.
Vec2 point(const json& value, std::string_view what) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
    throw ScriptError{std::string(what) + ": a point is [x, y]"};
  const double x = value[0].get<double>(), y = value[1].get<double>();
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kMaxPixel ||
      std::fabs(y) > kMaxPixel)
    throw ScriptError{std::string(what) + ": the point is out of range"};
  return {static_cast<float>(x), static_cast<float>(y)};
}

// "@Name", "@Name[k]", "@Name/Child", "@Name[k]/Child/Grandchild".
InputTarget nameTarget(std::string_view text) {
  // Takes the text apart from the left, with `rest` as what is still unread. "@Door[2]/Knob" gives
  // the name "Door", then index 2 from "[2]", then the child "Knob". The caller has already
  // checked for the "@".
  InputTarget target;
  target.kind = InputTarget::Kind::Name;
  std::string_view rest = text.substr(1);
  // The name ends at the first "[" or "/", so an object with either character in its name cannot
  // be addressed this way.
  const std::size_t end = rest.find_first_of("[/");
  target.text = std::string(rest.substr(0, end));
  if (target.text.empty())
    throw ScriptError{"\"" + std::string(text) + "\": no object name after \"@\""};
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    // Without a "]" the digits run to the end of the text; the test below then refuses the target
    // before close + 1 could wrap round to 0.
    const std::string_view digits =
        rest.substr(1, close == std::string_view::npos ? close : close - 1);
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), target.index);
    // from_chars stops at the first character it cannot use and still reports success, so "2x" is
    // caught by comparing ptr with the end. It also accepts a minus sign, hence the test for a
    // negative index.
    if (close == std::string_view::npos || digits.empty() || ec != std::errc() ||
        ptr != digits.data() + digits.size() || target.index < 0)
      throw ScriptError{"\"" + std::string(text) +
                        "\": the match number in [k] must be a whole number from 0"};
    rest = rest.substr(close + 1);
  }
  if (!rest.empty()) {
    // Refuses text straight after "]", a lone "/", a trailing "/" and an empty part as in "/A//B",
    // so a child path has no empty parts.
    if (rest.front() != '/' || rest.size() == 1 || rest.back() == '/' ||
        rest.find("//") != std::string_view::npos)
      throw ScriptError{"\"" + std::string(text) + "\": expected \"/Child\" after the name"};
    target.child = std::string(rest.substr(1));
  }
  return target;
}

// A string is an object name when it starts with "@" and a button text otherwise; anything else
// has to pass as a point.
InputTarget target(const json& value, std::string_view what) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) throw ScriptError{std::string(what) + ": an empty text matches every button"};
    if (text.front() == '@') return nameTarget(text);
    InputTarget target;
    target.kind = InputTarget::Kind::Text;
    target.text = text;
    return target;
  }
  InputTarget target;
  target.point = point(value, what);
  return target;
}

// Fingers of a drag or a pinch move between points, never objects.
std::array<InputTarget, 2> pointPair(const json& value, const char* what) {
  if (!value.is_array() || value.size() != 2)
    throw ScriptError{std::string(what) + ": expected two points [x, y]"};
  std::array<InputTarget, 2> pair;
  for (int i = 0; i < 2; ++i) pair[i].point = point(value[i], what);
  return pair;
}

// Builds one step in two passes. The loop reads the action and refuses unknown keys; the code
// after it checks the keys whose meaning depends on the action. They have to wait because the JSON
// object yields its keys sorted, so "button" arrives before "tap".
InputStep step(const json& line) {
  if (!line.is_object()) throw ScriptError{"a step is a JSON object"};
  InputStep step;
  int actions = 0;
  for (const auto& [key, value] : line.items()) {
    if (key == "tap" || key == "hold") {
      step.action = key == "tap" ? InputStep::Action::Tap : InputStep::Action::Hold;
      // Start and end are the same target, so the finger stays still when moveFingers interpolates
      // between them.
      step.from[0] = step.to[0] = target(value, key);
      ++actions;
    } else if (key == "drag" || key == "pinch") {
      if (key == "drag") {
        step.action = InputStep::Action::Drag;
        const auto points = pointPair(value, "drag");
        step.from[0] = points[0];
        step.to[0] = points[1];
      } else {
        step.action = InputStep::Action::Pinch;
        step.fingers = 2;
        step.from = pointPair(value, "pinch");
      }
      ++actions;
    } else if (key == "key") {
      if (!value.is_string() || !knownKey(value.get_ref<const std::string&>()))
        throw ScriptError{"\"key\" is one of " + knownKeyNames()};
      step.action = InputStep::Action::Key;
      step.key = value.get<std::string>();
      // With no fingers, begin() has nothing to resolve and the step cannot fail for a missing
      // target.
      step.fingers = 0;
      ++actions;
    } else if (key == "wheel") {
      if (!value.is_number_integer() || value.get<std::int64_t>() == 0 ||
          std::abs(value.get<std::int64_t>()) > kMaxNotches)
        throw ScriptError{"\"wheel\" must be a whole number of notches from -" +
                          std::to_string(kMaxNotches) + " to " + std::to_string(kMaxNotches) +
                          ", not 0"};
      step.action = InputStep::Action::Wheel;
      step.notches = static_cast<int>(value.get<std::int64_t>());
      step.fingers = 0;
      ++actions;
    } else if (key != "after" && key != "frames" && key != "seconds" && key != "to" &&
               key != "button") {
      // A misspelt key stops the script here instead of being silently ignored.
      throw ScriptError{"unknown key \"" + key + "\""};
    }
  }
  // With two actions the later would overwrite parts of the earlier; with none, the defaults would
  // pass for a tap on a point.
  if (actions != 1)
    throw ScriptError{
        "a step has exactly one of \"tap\", \"hold\", \"drag\", \"pinch\", \"key\", \"wheel\""};
  if (step.action == InputStep::Action::Pinch) {
    // The order matters: operator[] on a const JSON object requires the key to exist.
    if (!line.contains("to")) throw ScriptError{"pinch: \"to\" is missing"};
    step.to = pointPair(line["to"], "to");
  } else if (line.contains("to")) {
    throw ScriptError{"\"to\" belongs to a pinch"};
  }
  const bool isKey = step.action == InputStep::Action::Key;
  if (line.contains("seconds")) {
    if (step.action != InputStep::Action::Hold && !isKey)
      throw ScriptError{"\"seconds\" belongs to a hold or a key"};
    if (line.contains("frames"))
      throw ScriptError{"a hold lasts \"frames\" or \"seconds\", not both"};
    // `frames` keeps its default of 1 here; releaseDue looks at the seconds first and ignores it.
    step.seconds = seconds(line["seconds"]);
  } else if (step.action == InputStep::Action::Tap) {
    if (line.contains("frames")) throw ScriptError{"a tap takes no \"frames\" (hold instead)"};
  } else if (step.action == InputStep::Action::Wheel) {
    if (line.contains("frames")) throw ScriptError{"a wheel step takes no \"frames\""};
  } else if (!isKey || line.contains("frames")) {
    // Reached by a hold, drag or pinch, which must give "frames", and by a key that does give it.
    // A key without it keeps the default of 1 and is released in the frame after its press.
    step.frames = static_cast<int>(frameCount(line, "frames", 1));
  }
  if (line.contains("button")) {
    const json& button = line["button"];
    if (step.action != InputStep::Action::Tap) throw ScriptError{"\"button\" belongs to a tap"};
    // Comparing the JSON value itself means that a number or a list equals none of the names and
    // ends in the error.
    if (button == "right") step.button = InputStep::Button::Right;
    else if (button == "middle") step.button = InputStep::Button::Middle;
    else if (button != "left") throw ScriptError{"\"button\" is \"left\", \"right\" or \"middle\""};
  }
  // "after":0 differs from leaving the key out: it sets the optional, so due() counts frames and
  // does not wait for idleness.
  if (line.contains("after")) step.after = static_cast<std::uint64_t>(frameCount(line, "after", 0));
  return step;
}

// Window pixels from the top left to screen pixels from the lower left.
Vec2 fromTopLeft(Vec2 p, const InputSnapshot& input) {
  // On a screen 720 pixels high, a point 20 pixels from the top gets y = 700.
  return {p.x, static_cast<float>(input.screenHeight) - p.y};
}

bool onScreen(Vec2 p, const InputSnapshot& input) {
  // The edges count as inside. The script point [0, 0] becomes y = screenHeight and must still
  // pass.
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(input.screenWidth) &&
         p.y <= static_cast<float>(input.screenHeight);
}

bool shown(const SceneObject& o) { return !o.destroyed() && o.activeInHierarchy(); }

/// The objects of the scene, then the surviving ones, depth first, that pass `test`.
template <class Test>
void walk(const World& world, Test&& test) {
  // `test` returns true to stop the whole walk. The visiting order decides which button is the
  // first match and which object is number k. The lambda receives itself as `self` because it has
  // no name to call itself by.
  auto visit = [&](auto& self, SceneObject& o) -> bool {
    // A hidden object hides everything below it, so its children are not visited either.
    if (!shown(o)) return false;
    if (test(o)) return true;
    for (auto& child : o.children())
      if (self(self, *child)) return true;
    return false;
  };
  for (auto& root : world.roots())
    if (visit(visit, *root)) return;
  for (auto& root : world.persistentRoots())
    if (visit(visit, *root)) return;
}

// The steady clock does not jump when the system time is changed, so a timed hold keeps its
// length.
std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Words a target much as the script wrote it, for the failure message. Index 0 is left out, so
// "@Door[0]" is reported as "@Door", and a point loses its fractions.
std::string describe(const InputTarget& t) {
  switch (t.kind) {
    case InputTarget::Kind::Text: return "a button with the text \"" + t.text + "\"";
    case InputTarget::Kind::Name: {
      std::string name = "\"@" + t.text + (t.index ? "[" + std::to_string(t.index) + "]" : "");
      return name + (t.child.empty() ? "" : "/" + t.child) + "\"";
    }
    case InputTarget::Kind::Point: break;
  }
  return "the point [" + std::to_string(static_cast<int>(t.point.x)) + ", " +
         std::to_string(static_cast<int>(t.point.y)) + "]";
}

}  // namespace

// Stops at the first fault and returns no steps, even if earlier lines were good. An empty script
// gives an empty list, which is not an error.
std::optional<std::vector<InputStep>> parseInputScript(std::string_view text,
                                                       std::string_view fileName,
                                                       std::string& error) {
  std::vector<InputStep> steps;
  int number = 0;
  for (std::size_t from = 0; from < text.size();) {
    // A last line without a line feed ends at the end of the text; `from` then lands one past it
    // and ends the loop.
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    // Counted before blank lines are skipped, so the number agrees with what an editor shows.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    // The false turns exceptions off: a syntax error comes back as a discarded value, which is
    // tested below.
    const json parsed = json::parse(line, nullptr, false);
    try {
      if (parsed.is_discarded()) throw ScriptError{"not a JSON object"};
      steps.push_back(step(parsed));
      steps.back().line = number;
    } catch (const ScriptError& e) {
      // The reason quotes the script: one printable line, whatever bytes it holds.
      error = printable(std::string(fileName) + ":" + std::to_string(number) + ": " + e.reason);
      return std::nullopt;
    }
  }
  return steps;
}

ScriptedInput::ScriptedInput(std::vector<InputStep> steps, std::string fileName)
    : steps_(std::move(steps)), fileName_(std::move(fileName)) {}

// Hands out the index once and clears it. A step that starts before the last index was taken
// replaces it.
std::optional<int> ScriptedInput::takeStartedStep() {
  auto step = started_;
  started_.reset();
  return step;
}

// Needs next_ to be a valid index, which feed() checks first. If a step released while
// frameNumber() was 9, endedAt_ is 10, and "after":5 comes due at 15. Before the first step
// endedAt_ is 0, so the count is from the start of the run.
bool ScriptedInput::due() const {
  const InputStep& step = steps_[next_];
  const std::uint64_t frame = world().frameNumber();
  if (step.after) return frame >= endedAt_ + *step.after;
  // This component reports itself busy while steps remain. Without the flag it would keep the
  // world from ever looking idle and the next step would never start.
  probing_ = true;
  const bool quiet = world().idle();
  probing_ = false;
  return quiet;
}

std::optional<Vec2> ScriptedInput::resolve(const InputTarget& target, std::string& missing) const {
  const World& w = world();
  const InputSnapshot& input = w.input();
  std::optional<Vec2> at;
  const SceneObject* found = nullptr;
  switch (target.kind) {
    case InputTarget::Kind::Point: at = fromTopLeft(target.point, input); break;
    case InputTarget::Kind::Text:
      // Tags are stripped from the label before the search, so markup inside a word does not hide
      // the match.
      walk(w, [&](SceneObject& o) {
        const Text* label = o.button() ? o.firstTextInChildren() : nullptr;
        if (!label || stripRichTextTags(label->text).find(target.text) == std::string::npos)
          return false;
        found = &o;
        return true;
      });
      break;
    case InputTarget::Kind::Name: {
      int seen = 0;
      walk(w, [&](SceneObject& o) {
        // `seen` goes up just for objects with the right name, because || stops at a mismatch.
        // With index 2 the first two matches are passed over and the third is taken.
        if (o.name() != target.text || seen++ != target.index) return false;
        const SceneObject* child = target.child.empty() ? &o : o.findChild(target.child);
        // A missing or hidden child leaves `found` null but still ends the walk: no later object
        // of the same name is tried in its place.
        found = child && shown(*child) ? child : nullptr;
        return true;
      });
      break;
    }
  }
  if (found) at = screenCentre(w, *found);
  // Covers both an object that was not found and a position outside the screen, points from the
  // script included.
  if (!at || !onScreen(*at, input)) {
    missing = describe(target) + " is not on screen";
    return std::nullopt;
  }
  return at;
}

// Resolves each target once, when the step starts, so an object that moves later is not followed.
// On a failure feed() returns before running_ is set, and nothing has been pressed.
bool ScriptedInput::begin(const InputStep& step) {
  for (int f = 0; f < step.fingers; ++f) {
    std::string missing;
    const auto from = resolve(step.from[f], missing);
    // The end is tried after the start has succeeded, so `missing` describes the first target that
    // failed.
    const auto to = from ? resolve(step.to[f], missing) : std::nullopt;
    if (!to) {
      failure_ = printable(fileName_ + ":" + std::to_string(step.line) + ": " + missing);
      world().quit();
      return false;
    }
    start_[f] = *from;
    end_[f] = *to;
  }
  return true;
}

bool ScriptedInput::holdingOnTheClock() const {
  return running_ && next_ < steps_.size() && steps_[next_].seconds.has_value();
}

bool ScriptedInput::releaseDue(const InputStep& step) const {
  if (step.seconds) {
    // The press frame never releases, however short the time. At that moment pressedNs_ still
    // holds an earlier step's time, as play() sets it after asking.
    return elapsed_ > 0 && static_cast<double>(nowNs() - pressedNs_) * 1e-9 >= *step.seconds;
  }
  // The fingers of a drag or a pinch move on every one of their frames, the last move at the
  // end points; they lift in the frame after it.
  const bool moving =
      step.action == InputStep::Action::Drag || step.action == InputStep::Action::Pinch;
  // elapsed_ grows by one a frame, so equality is met once. A hold of 3 frames presses at 0 and
  // releases at 3; a drag of 3 moves at 1, 2 and 3 and lifts at 4.
  return elapsed_ == step.frames + (moving ? 1 : 0);
}

// Plays one frame of steps_[next_]. The frame with elapsed_ at 0 is the press; every step but a
// wheel turn needs at least one more frame to release.
void ScriptedInput::play(InputSnapshot& input) {
  const InputStep& step = steps_[next_];
  const bool pressing = elapsed_ == 0;
  // The wheel turns in one frame: it is done as soon as it starts.
  const bool releasing = step.action == InputStep::Action::Wheel || releaseDue(step);
  if (pressing) pressedNs_ = nowNs();
  if (step.action == InputStep::Action::Wheel) {
    input.wheel += step.notches;
  } else if (step.action == InputStep::Action::Key) {
    foldKey(input, step.key,
            pressing    ? KeyChange::Press
            : releasing ? KeyChange::Release
                        : KeyChange::Hold);
  } else if (step.button != InputStep::Button::Left) {
    clickOtherButton(input, step.button, start_[0], pressing, releasing);
  } else {
    moveFingers(input, step, pressing, releasing);
  }
  if (releasing) {
    running_ = false;
    ++next_;
    endedAt_ = world().frameNumber() + 1;  // the frame this release is part of
  } else {
    ++elapsed_;
  }
}

// A mouse's other buttons: no touch, and the primary pointer stays up.
void ScriptedInput::clickOtherButton(InputSnapshot& input, InputStep::Button button, Vec2 at,
                                     bool pressing, bool releasing) {
  input.touches.clear();
  input.pointerPosition = at;
  // The middle button has just a press flag, so its release frame does no more than clear it.
  if (button == InputStep::Button::Middle) {
    input.middleDown = pressing;
    return;
  }
  input.rightDown = pressing;
  input.rightUp = releasing;
  input.rightHeld = !releasing;
}

void ScriptedInput::moveFingers(InputSnapshot& input, const InputStep& step, bool pressing,
                                bool releasing) {
  // Share of the way covered. A drag from x 100 to 300 over 4 frames is at 150 when elapsed_ is 1
  // and at 300 when it is 4. The lift comes at 5, where the limit of 1 keeps it at 300 instead of
  // 350. Parsed steps have at least 1 frame, so the division is sound.
  const float k = std::min(1.0f, static_cast<float>(elapsed_) / static_cast<float>(step.frames));
  input.touches.clear();
  for (int f = 0; f < step.fingers; ++f) {
    const Vec2 at{start_[f].x + (end_[f].x - start_[f].x) * k,
                  start_[f].y + (end_[f].y - start_[f].y) * k};
    Touch touch;
    touch.fingerId = f;
    touch.position = at;
    // On the press, last_ may still hold the end of an earlier step, so the first delta is set to
    // zero.
    touch.deltaPosition = pressing ? Vec2{} : Vec2{at.x - last_[f].x, at.y - last_[f].y};
    touch.phase = pressing                          ? TouchPhase::Began
                  : releasing                       ? TouchPhase::Ended
                  : (touch.deltaPosition == Vec2{}) ? TouchPhase::Stationary
                                                    : TouchPhase::Moved;
    input.touches.push_back(touch);
    last_[f] = at;
  }
  // The first finger is the primary pointer, as on a touch screen.
  if (pressing) pressPointer(input, last_[0]);
  else if (releasing) releasePointer(input, last_[0]);
  else movePointer(input, last_[0]);
}

void ScriptedInput::feed(InputSnapshot& input) {
  if (!failure_.empty()) return;
  if (!running_) {
    // The order of the tests matters: due() and begin() index steps_, and begin() may end the run,
    // so it must wait until the step is due.
    if (next_ >= steps_.size() || !due() || !begin(steps_[next_])) return;
    running_ = true;
    elapsed_ = 0;
    started_ = static_cast<int>(next_);
  }
  // A new step presses in the same frame it was found due. After a release the next step waits for
  // the next call, so at most one step plays in a frame.
  play(input);
}

}  // namespace plat
