/*
 * Carries signal numbers out of the handler: onSignal() writes one byte to the first end of a
 * socket pair, the notifier on the second end wakes the event loop, and drain() emits received()
 * for each byte. The pair must exist before the handlers are installed, or an early signal would
 * be written to descriptor -1.
 */
#include "runner/signal_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/errors.h"

namespace kestrova::runner {
namespace {

int pipeEnds[2] = {-1, -1};

void onSignal(int signalNumber) {
  // The interrupted code may still need errno, which write() can change.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // Only async-signal-safe calls here; a full pipe drops the signal, which is then already pending.
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalPipe::SignalPipe(std::initializer_list<int> signalNumbers, QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
    throw engine::StateError(std::string("Cannot create the signal pipe: ") + std::strerror(errno));
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : signalNumbers) ::sigaction(number, &action, nullptr);
}

SignalPipe::~SignalPipe() {
  // The notifier must stop watching before its descriptor is closed.
  notifier_.reset();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void SignalPipe::drain() {
  unsigned char byte = 0;
  while (::read(pipeEnds[1], &byte, 1) == 1) emit received(byte);
}

}  // namespace kestrova::runner
