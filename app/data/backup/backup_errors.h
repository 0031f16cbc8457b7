#pragma once

#include "engine/base/errors.h"

namespace kestrova::app {

// The authentication tag of a protected backup did not verify: the password is wrong, or the
// file was altered.
class WrongBackupPassword : public engine::KestrovaError {
 public:
  WrongBackupPassword() : engine::KestrovaError("WrongBackupPassword") {}
  const char* typeName() const noexcept override { return "WrongBackupPassword"; }
};

// A backup file larger than the size that is ever read.
class BackupTooLarge : public engine::KestrovaError {
 public:
  BackupTooLarge() : engine::KestrovaError("BackupTooLarge") {}
  const char* typeName() const noexcept override { return "BackupTooLarge"; }
};

}  // namespace kestrova::app
