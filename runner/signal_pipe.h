#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <initializer_list>
#include <memory>

namespace kestrova::runner {

// Turns POSIX signals into a Qt signal on the main thread: the handler only writes the signal's
// number into a socket pair, which the event loop reads. One per process.
class SignalPipe : public QObject {
  Q_OBJECT

 public:
  explicit SignalPipe(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
  ~SignalPipe() override;

 signals:
  void received(int signalNumber);

 private:
  void drain();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrova::runner
