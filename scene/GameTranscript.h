#pragma once
// The game scene's transcript events, read from the scene graph at the end of every frame:
//   {"ev":"line","speaker":...,"text":...} when the next-line button "NxtBtn" appears: the name
//     box "Talk" text if "TalkWaku" shows (else ""), and the full dialogue text of "Serifu";
//   {"ev":"choices","labels":[...]} when new choice buttons appear, in their order on screen;
//   {"ev":"menu","page":N,"texts":[...]} at the end of a frame in which the menu panel's page
//     changed: `LastNum` and the shown text elements of the page's objects, depth first in
//     creation order, tags kept; the save and load screen adds "badges", the picture each slot's
//     "SvOrder" shows ("" when hidden), and once a slot shows a picture "pictures", the picture
//     each slot box shows ("" for none); {"ev":"menu","page":-1} when the shown panel hides;
//   {"ev":"viewer","scale":...,"x":...,"y":...,"alpha":...} at the end of a frame in which the
//     making viewer's zoom, the picture's anchored position or the back button's alpha changed;
//   {"ev":"hidden","on":true|false} when the player hides the dialogue window and the buttons
//     (H, a middle click) or shows them again;
//   {"ev":"backlog","lines":[{"speaker":...,"text":...},...]} when the backlog page opens: its
//     lines oldest first, a choice taken with "choice":true;
//   {"ev":"auto","on":true|false} when auto-forward turns on or off (off too when the game scene
//     it was on in ends).
// A line is written once: the button coming back after the menu closed over the same text does
// not repeat it. Game code knows nothing of this. Main thread only.

namespace plat {
class Transcript;
class World;
}  // namespace plat

/// Adds the observer that writes the events above to `transcript`.
void WatchGameScene(plat::Transcript& transcript, plat::World& world);
