#include "runner/journeys/test_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace kestrova::runner::journeys {
namespace {

constexpr int startLimitMs = 20'000;

struct Spawned {
  pid_t pid = -1;
  int output = -1;
};

// Starts `arguments` with its standard output on a pipe, nothing on its standard input and its
// errors dropped.
Spawned spawn(const std::vector<std::string>& arguments) {
  int out[2];
  int in[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    // Their chatter (a bus that may not raise its file limit, the display's start) is not the test's.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  ::close(in[1]);
  return {pid, out[0]};
}

// The first line the program writes, without its end; throws when none comes in time.
std::string firstLine(int output, const std::string& what) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{output, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(output, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  throw std::runtime_error(what + " did not start");
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

void set(const char* name, const QString& value) {
  ::setenv(name, value.toLocal8Bit().constData(), 1);
}

// A session bus that starts nothing on demand: a Secret Service is there only when the test
// starts one, and no keyring prompt can ever wait for an answer.
const char* const busConfiguration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The session bus's answer to `method` about the Secret Service's name.
std::string askBus(const std::string& method) {
  const Spawned asking =
      spawn({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus." + method, "string:org.freedesktop.secrets"});
  std::string reply;
  char c = 0;
  while (::read(asking.output, &c, 1) == 1) reply += c;
  ::close(asking.output);
  ::waitpid(asking.pid, nullptr, 0);
  return reply;
}

}  // namespace

TestDesktop::TestDesktop() {
  if (!home_.isValid()) throw std::runtime_error("no temporary folder");
  for (const char* folder : {"config", "data", "runtime"}) QDir(home_.path()).mkpath(QString::fromLatin1(folder));
  QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  set("HOME", home_.path());
  set("XDG_CONFIG_HOME", configFolder());
  set("XDG_DATA_HOME", dataFolder());
  set("XDG_RUNTIME_DIR", home_.filePath(QStringLiteral("runtime")));
  ::unsetenv("TAVORIN_TAX_RULE_PACKS");
  startFolder_ = QDir::currentPath();
  QDir::setCurrent(home_.path());

  const QString configuration = home_.filePath(QStringLiteral("session-bus.conf"));
  QFile file(configuration);
  if (!file.open(QIODevice::WriteOnly) || file.write(busConfiguration) < 0)
    throw std::runtime_error("no bus configuration");
  file.close();
  const Spawned bus =
      spawn({"dbus-daemon", "--config-file=" + configuration.toStdString(), "--nofork", "--print-address=1"});
  bus_ = bus.pid;
  set("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(firstLine(bus.output, "the session bus")));
  ::close(bus.output);

  const Spawned display = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
  display_ = display.pid;
  set("DISPLAY", QStringLiteral(":") + QString::fromStdString(firstLine(display.output, "the virtual display")));
  ::close(display.output);
  ::unsetenv("WAYLAND_DISPLAY");
  set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
}

TestDesktop::~TestDesktop() {
  QDir::setCurrent(startFolder_);
  // The keyring leaves with its bus.
  stop(display_);
  stop(bus_);
}

void TestDesktop::startKeyring() {
  // The empty password must end in a newline. The daemon forks and the starter ends.
  const Spawned keyring =
      spawn({"sh", "-c", "echo '' | exec gnome-keyring-daemon --unlock --components=secrets >/dev/null"});
  ::close(keyring.output);
  int status = 0;
  ::waitpid(keyring.pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the keyring did not start");
  // The daemon takes its bus name after the starter ends; a read before that fails, and the app
  // takes a failed read for a locked keyring.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(startLimitMs);
  while (askBus("NameHasOwner").find("boolean true") == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the keyring took no bus name");
    ::usleep(50'000);
  }
}

void TestDesktop::stopKeyring() {
  // The bus names the process that owns the Secret Service; no other test's keyring is touched.
  const std::string reply = askBus("GetConnectionUnixProcessID");
  const std::size_t number = reply.find("uint32 ");
  if (number == std::string::npos) throw std::runtime_error("no keyring to stop");
  stop(static_cast<pid_t>(std::stol(reply.substr(number + 7))));
}

}  // namespace kestrova::runner::journeys
