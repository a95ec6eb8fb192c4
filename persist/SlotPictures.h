#pragma once
// The small pictures of the save slots: "N.png" in a folder beside the store ("slots/" in the
// data folder), one for each full slot that has one.
//
// A slot's picture is written with its record: the new picture goes to a temporary and the old
// one is removed before the record is committed, and the temporary becomes the picture after the
// commit. A save cut off anywhere leaves the slot's record with its own picture or with none,
// never with the picture of another state. An emptied slot loses its picture. Without a folder
// there are no pictures. Main thread only.

#include <optional>
#include <string>

class SlotPictures {
 public:
  /// Where the pictures live ("" for none); leftover temporaries of a cut-off save are removed.
  void SetFolder(std::string folder);
  /// Before slot num's record is committed: its new picture in a temporary (none: no picture),
  /// its old picture gone.
  void Stage(int num, const std::optional<std::string>& png);
  /// After the commit: the temporary becomes slot num's picture.
  void Publish(int num);
  /// The record was not committed: the temporary goes.
  void Drop(int num);
  /// Slot num was emptied.
  void Remove(int num);
  /// Slot num's picture, or nothing.
  std::optional<std::string> Load(int num) const;

 private:
  /// The file of slot num's picture ("" without a folder).
  std::string Path(int num) const;
  std::string Temporary(int num) const { return Path(num) + ".new"; }
  std::string folder_;
};
