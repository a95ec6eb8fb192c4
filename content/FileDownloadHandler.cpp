/*
 * Writes a download's body to a file while checking it against the listed size. The file opens on
 * the first call that needs it, and `opened_` makes that a single attempt. Written chunks advance
 * `offset`, a refusal leaves its reason in `failure`, and `Verify` closes the file before judging
 * the result.
 */
#include "content/FileDownloadHandler.h"

FileDownloadHandler::FileDownloadHandler(std::string path, std::vector<char> buffer,
                                         std::uint64_t expected)
    : path_(std::move(path)), buffer_(std::move(buffer)), expected_(expected) {}

bool FileDownloadHandler::Open() {
  if (!opened_) {
    // Set before the attempt, so a failed creation is not retried and later chunks are refused.
    opened_ = true;
    fs = plat::OutputFile::create(path_, buffer_, &failure);
  }
  return fs != nullptr;
}

bool FileDownloadHandler::ReceiveData(const std::uint8_t* data, std::size_t dataLength) {
  if (!Open()) return false;
  // Checked before writing: with 10 bytes listed and 8 written, a chunk of 3 is refused whole and
  // `offset` stays 8.
  if (static_cast<std::uint64_t>(offset) + dataLength > expected_) {
    failure = "the body is longer than the " + std::to_string(expected_) + " bytes listed";
    return false;
  }
  if (!fs->write(data, dataLength)) {
    failure = fs->error();
    fs.reset();
    return false;
  }
  offset += static_cast<std::int64_t>(dataLength);
  return true;
}

void FileDownloadHandler::ReceiveContentLength(std::uint64_t contentLength) {
  length = static_cast<std::int64_t>(contentLength);
  announced_ = true;
  if (!Open()) return;
  // A length other than the listed size can only end in a file of the wrong size: stop now.
  if (contentLength != expected_ && failure.empty()) {
    failure = "the server announced " + std::to_string(contentLength) + " bytes, the list " +
              std::to_string(expected_);
    Close();
  }
}

void FileDownloadHandler::CompleteContent() { Close(); }

float FileDownloadHandler::GetProgress() const {
  if (length == 0) return 0;
  return static_cast<float>(offset) / static_cast<float>(length);
}

void FileDownloadHandler::Close() {
  opened_ = true;  // A closed sink never opens its file again.
  if (fs) {
    // Closing flushes, so a write error may first appear here; an earlier reason is kept.
    if (!fs->close() && failure.empty()) failure = fs->error();
    fs.reset();
  }
  // The entry keeps its sink after the download: the buffer goes with the file.
  std::vector<char>().swap(buffer_);
}

std::string FileDownloadHandler::Verify() {
  // After an earlier `Close` this opens nothing, so the finished file is not truncated.
  Open();
  Close();
  if (!failure.empty()) return failure;
  if (static_cast<std::uint64_t>(offset) != expected_)
    return "received " + std::to_string(offset) + " of the " + std::to_string(expected_) +
           " bytes listed";
  if (announced_ && static_cast<std::uint64_t>(length) != expected_)
    return "the server announced " + std::to_string(length) + " bytes";
  return "";
}
