// The HTTP client against a real server on 127.0.0.1: bodies, statuses, streaming, stopping.
#include <gtest/gtest.h>

#include <vector>

#include "LocalServer.h"
#include "platform/HttpClient.h"

namespace {

using namespace std::chrono_literals;

// Gathers what the client hands over so a test can check it afterwards. The fields have no lock:
// the tests read them on the thread that calls poll, between polls.
struct RecordingSink : plat::DownloadSink {
  std::string data;
  std::uint64_t announced = 0;
  int completions = 0;
  int calls = 0;
  std::size_t largestChunk = 0;
  bool refuse = false;

  // A refused chunk is counted but not stored, so a test can tell one refusal from repeated
  // offers.
  bool receiveData(const std::uint8_t* bytes, std::size_t length) override {
    ++calls;
    if (refuse) return false;
    data.append(reinterpret_cast<const char*>(bytes), length);
    largestChunk = std::max(largestChunk, length);
    return true;
  }
  void receiveContentLength(std::uint64_t length) override { announced = length; }
  void completeContent() override { ++completions; }
};

// The letter depends on the position, so lost or reordered bytes show up in a comparison. The i /
// 4096 term shifts each 4 KiB block by one more letter: position 4096 gives (28672 + 1) % 26 = 21,
// a 'v', where the first term alone would give 'u'.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return s;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.server.Get("/list", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("scn\t5\t100\n", "text/plain");
    });
    server.server.Get("/missing",
                      [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // The error carries a body on purpose: a get in memory keeps it, while a sink must not see it.
    server.server.Get("/boom", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    server.server.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(big, "application/octet-stream");
    });
    // Announces 1000 bytes, sends 10, closes.
    server.server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // After the first write the offset is 10; returning false there
                                 // ends the body 990 bytes short of the announced length.
                                 if (offset > 0) return false;
                                 sink.write("0123456789", 10);
                                 return true;
                               });
    });
    // A slow body: 1 KiB every 20 ms, for a long time.
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // 1 MiB in 1 KiB steps takes over 20 s, so a test that stops the transfer early does so
      // while it is still running.
      res.set_content_provider(1 << 20, "application/octet-stream",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(20ms);
                                 std::string chunk(1024, 'x');
                                 // A failed write is passed on, which ends the provider once the
                                 // client has gone.
                                 return sink.write(chunk.data(), chunk.size());
                               });
    });
  }

  // Declared before the server, so it is destroyed after it: the /big handler reads it through
  // this.
  const std::string big = Pattern(6 << 20);
  LocalServer server;
  plat::HttpClient http;
};

TEST_F(HttpClientTest, AGetInMemoryReportsBodyStatusAndErrors) {
  struct Case {
    std::string url;
    long status;
    bool httpError, networkError;
    std::string error, body;
  };
  // Status and network error are independent: /cut has a 200 and still fails, keeping its 10
  // bytes. Where no response came at all, the status stays 0.
  const Case cases[] = {
      {server.url("/list"), 200, false, false, "", "scn\t5\t100\n"},
      {server.url("/missing"), 404, true, false, "HTTP 404", ""},
      {server.url("/boom"), 500, true, false, "HTTP 500", "oops"},
      {server.url("/cut"), 200, false, true, "", "0123456789"},
      {RefusingUrl() + "list", 0, false, true, "", ""},
      {"file:///etc/passwd", 0, false, true, "", ""},
  };
  for (const auto& c : cases) {
    auto request = http.get(c.url);
    EXPECT_FALSE(request->isDone());  // nothing changes outside poll
    ASSERT_TRUE(PollUntilDone(http, *request)) << c.url;
    EXPECT_EQ(request->status(), c.status) << c.url;
    EXPECT_EQ(request->isHttpError(), c.httpError) << c.url;
    EXPECT_EQ(request->isNetworkError(), c.networkError) << c.url;
    // The wording of a network error is left open; only its presence is required.
    if (c.networkError) {
      EXPECT_NE(request->error(), "") << c.url;
    } else {
      EXPECT_EQ(request->error(), c.error) << c.url;
    }
    EXPECT_EQ(request->text(), c.body) << c.url;
    EXPECT_EQ(request->downloadedBytes(), c.body.size()) << c.url;
  }
  EXPECT_EQ(http.running(), 0u);
}

TEST_F(HttpClientTest, AStreamedBodyArrivesWholeAndInOrderWhileTheMainThreadLags) {
  auto sink = std::make_shared<RecordingSink>();
  auto request = http.get(server.url("/big"), sink);
  // Frames far apart: the worker must pause the transfer instead of piling the body up.
  ASSERT_TRUE(PollUntilDone(http, *request, 15ms));
  EXPECT_FALSE(request->isNetworkError()) << request->error();
  EXPECT_EQ(sink->announced, big.size());
  EXPECT_EQ(sink->completions, 1);
  EXPECT_TRUE(sink->data == big);
  EXPECT_EQ(request->downloadedBytes(), big.size());
  // The bound is 1,114,112 bytes, so the 6 MiB body has to arrive in at least six pieces.
  EXPECT_LE(sink->largestChunk, (1u << 20) + 64 * 1024);
}

TEST_F(HttpClientTest, AnErrorStatusNeverReachesTheSink) {
  auto sink = std::make_shared<RecordingSink>();
  auto request = http.get(server.url("/boom"), sink);
  ASSERT_TRUE(PollUntilDone(http, *request));
  EXPECT_TRUE(request->isHttpError());
  EXPECT_EQ(sink->calls, 0);
  EXPECT_EQ(sink->completions, 0);
}

TEST_F(HttpClientTest, ARefusingSinkOrAnAbortStopsTheTransfer) {
  auto refusing = std::make_shared<RecordingSink>();
  refusing->refuse = true;
  auto refused = http.get(server.url("/slow"), refusing);
  ASSERT_TRUE(PollUntilDone(http, *refused));
  // A refusal by the sink is reported as a network error, although the server was still sending.
  EXPECT_TRUE(refused->isNetworkError());
  EXPECT_EQ(refusing->calls, 1);

  auto sink = std::make_shared<RecordingSink>();
  auto aborted = http.get(server.url("/slow"), sink);
  // Waits for a first chunk, so that the abort hits a transfer already delivering.
  while (sink->calls == 0) {
    std::this_thread::sleep_for(1ms);
    http.poll();
  }
  aborted->abort();
  // An abort takes effect at once, with no poll in between.
  EXPECT_TRUE(aborted->isDone());
  EXPECT_EQ(aborted->error(), "aborted");
  // The ten polls below span at least 50 ms, long enough for two more chunks of /slow, so a
  // transfer that went on delivering would raise the count.
  int calls = sink->calls;
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(5ms);
    http.poll();
  }
  EXPECT_EQ(sink->calls, calls);
  EXPECT_EQ(sink->completions, 0);
  EXPECT_EQ(http.running(), 0u);
}

}  // namespace
