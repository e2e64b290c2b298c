// The two demo programs of the pipe transport, run as separate processes in a
// private socket folder: the client shows the handshake reply it received, the
// server echoes its frame, and the folder holds nothing but the listener while
// the server runs and nothing at all once it has stopped.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "common/tests/pipe_test_support.h"
#include "platform/process.h"

namespace {

constexpr uint32_t kServerId = 23;

struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    closeRead();
    closeWrite();
  }
  void closeRead() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void closeWrite() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
};


const std::string kListener = "IPC_A29E63DC-3E4E-4422-A302-41943DD9339F_23";

TEST(PipeTools, ClientShowsTheReplyAndOnlyTheListenerEverStays) {
  pipetest::IpcDir dir;  // exported to both programs through KW_IPC_DIR
  Pipe serverIn, serverOut;
  kwplat::SpawnRequest server;
  server.program = KW_PIPE_SERVER_TOOL;
  server.args = {std::to_string(kServerId), "60"};
  server.stdinFd = serverIn.fds[0];
  server.stdoutFd = serverOut.fds[1];
  pid_t serverPid = -1;
  ASSERT_EQ(kwplat::spawnProcess(server, &serverPid), 0u);
  serverIn.closeRead();
  serverOut.closeWrite();

  std::string serverText = pipetest::readUntil(serverOut.fds[0], "listening\n", 10000);
  EXPECT_NE(serverText.find("server 23 listening"), std::string::npos) << serverText;
  EXPECT_EQ(dir.entries(), std::vector<std::string>{kListener});

  Pipe clientOut;
  kwplat::SpawnRequest client;
  client.program = KW_PIPE_CLIENT_TOOL;
  client.args = {std::to_string(kServerId), "ping"};
  client.stdoutFd = clientOut.fds[1];
  pid_t clientPid = -1;
  ASSERT_EQ(kwplat::spawnProcess(client, &clientPid), 0u);
  clientOut.closeWrite();
  const std::string clientText = pipetest::readUntil(clientOut.fds[0], "\x01", 10000);  // to its end
  int exitCode = -1;
  ASSERT_EQ(kwplat::waitProcess(clientPid, exitCode), 0u);
  EXPECT_EQ(exitCode, 0) << clientText;

  // The reply as the server sent it: its session pipe name and the id it gave.
  std::smatch m;
  const std::regex reply(R"(handshake reply: "--pipename ([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}) --id 1"\n)");
  EXPECT_TRUE(std::regex_search(clientText, m, reply)) << clientText;
  EXPECT_NE(clientText.find("connected: client id 1\n"), std::string::npos) << clientText;
  EXPECT_NE(clientText.find("echo: ping\n"), std::string::npos) << clientText;

  serverText += pipetest::readUntil(serverOut.fds[0], "disconnected", 10000);
  EXPECT_NE(serverText.find("client 1: 4 bytes, echoed (0)"), std::string::npos) << serverText;
  // The client's pair went away with it; the listener is all that is left.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{kListener});

  serverIn.closeWrite();  // end of input stops the server
  ASSERT_EQ(kwplat::waitProcess(serverPid, exitCode), 0u);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
