/*
 * Swaps slot pictures on disk in step with the commit of the slot's record. `SvUnit::DataSave`
 * calls `Stage` before the commit, then `Publish` if it succeeded or `Drop` if it failed; the
 * temporary's presence is what tells `Publish` that there is a picture to move. With an empty
 * `folder_` the methods leave the disk alone.
 */
#include "persist/SlotPictures.h"

#include "persist/Save.h"
#include "platform/Files.h"
#include "platform/Log.h"

void SlotPictures::SetFolder(std::string folder) {
  folder_ = std::move(folder);
  for (int num = 0; num < Save::UnitLength && !folder_.empty(); ++num) Drop(num);
}

std::string SlotPictures::Path(int num) const {
  return folder_.empty() ? "" : plat::joinPath(folder_, std::to_string(num) + ".png");
}

void SlotPictures::Stage(int num, const std::optional<std::string>& png) {
  if (folder_.empty()) return;
  std::string error;
  if (png &&
      !(plat::makeFolder(folder_, &error) && plat::writeWholeFile(Temporary(num), *png, &error))) {
    plat::logError("cannot write the picture of slot " + std::to_string(num + 1) + " (" +
                   Temporary(num) + "): " + error);
    // A partly written temporary must not be published. The save still goes on, and the slot ends
    // up without a picture.
    Drop(num);
  }
  Remove(num);
}

void SlotPictures::Publish(int num) {
  if (folder_.empty() || !plat::isRegularFile(Temporary(num))) return;
  if (std::string error; !plat::moveFile(Temporary(num), Path(num), &error)) {
    plat::logError("cannot keep the picture of slot " + std::to_string(num + 1) + ": " + error);
    Drop(num);
  }
}

void SlotPictures::Drop(int num) {
  if (!folder_.empty()) plat::removeFile(Temporary(num));
}

void SlotPictures::Remove(int num) {
  if (!folder_.empty() && !plat::removeFile(Path(num)))
    plat::logError("cannot remove the picture of slot " + std::to_string(num + 1) + " (" +
                   Path(num) + ")");
}

std::optional<std::string> SlotPictures::Load(int num) const {
  if (folder_.empty() || !plat::isRegularFile(Path(num))) return std::nullopt;
  return plat::readFile(Path(num));
}
