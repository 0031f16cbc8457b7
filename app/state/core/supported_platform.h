#pragma once

#include <QtGlobal>

// GNU-mode preprocessors, Qt's moc among them, predefine `linux` as 1.
#ifdef linux
#undef linux
#endif

namespace kestrova::app {

// The systems the app knows. Linux behaves as macOS does, with a native title bar and words
// that fit Linux.
enum class SupportedPlatform { windows, macos, linux, unsupported };

// The system this program was built for.
constexpr SupportedPlatform runningPlatform() {
#if defined(Q_OS_WIN)
  return SupportedPlatform::windows;
#elif defined(Q_OS_MACOS)
  return SupportedPlatform::macos;
#elif defined(Q_OS_LINUX)
  return SupportedPlatform::linux;
#else
  return SupportedPlatform::unsupported;
#endif
}

}  // namespace kestrova::app
