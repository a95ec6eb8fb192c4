#pragma once
// The sink of one bundle download: the body goes straight into a file, chunk by chunk, through
// one preallocated buffer.
//
// It runs on the main thread, inside the HTTP client's poll. The file is created when the
// response starts (the length or the first bytes), so that a download waiting for its turn holds
// no open file, and at the latest by `Verify` (an empty body). A body longer than the size the
// catalogue announced, an announced length that differs from it, and a file that cannot be
// created or written all refuse the data (the client then stops the transfer) and leave the
// reason in `failure`; `Verify` tells the downloader whether the file is exactly what it asked
// for. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/HttpClient.h"

class FileDownloadHandler : public plat::DownloadSink {
 public:
  /// The receive buffer of every download.
  static constexpr std::size_t BufferSize = 262144;

  /// Will create or truncate the file at `path`, written through `buffer`; a body may have at
  /// most `expected` bytes.
  FileDownloadHandler(std::string path, std::vector<char> buffer, std::uint64_t expected);

  bool ReceiveData(const std::uint8_t* data, std::size_t dataLength);
  void ReceiveContentLength(std::uint64_t contentLength);
  void CompleteContent();
  float GetProgress() const;
  /// Flushes the file and closes it; a second call does nothing.
  void Close();
  /// "" when the file holds exactly the expected bytes, else what is wrong with it.
  std::string Verify();

  std::unique_ptr<plat::OutputFile> fs;  ///< The open file; none before it starts and once closed.
  std::int64_t offset = 0;               ///< Bytes written to the file so far.
  std::int64_t length = 0;               ///< The length the server announced; 0 until announced.
  std::string failure;  ///< Why the data was refused or the file is bad; "" while fine.

 private:
  bool receiveData(const std::uint8_t* data, std::size_t size) override {
    return ReceiveData(data, size);
  }
  void receiveContentLength(std::uint64_t size) override { ReceiveContentLength(size); }
  void completeContent() override { CompleteContent(); }

  /// Creates the file the first time; false when that failed (`failure` says why).
  bool Open();

  std::string path_;
  std::vector<char> buffer_;  ///< The file's write buffer; lives as long as the file.
  std::uint64_t expected_;
  bool announced_ = false;
  bool opened_ = false;
};
