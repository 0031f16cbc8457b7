#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/store/sql/connection.h"
#include "app/store/sql/row_image.h"
#include "app/store/sql/table_definition.h"

namespace kestrova::app {

// Table name to the keys of its rows: the rows a unit changed, or the rows a copy wrote.
using PendingRows = std::map<std::string, std::vector<std::string>>;
using CopiedRows = std::map<std::string, std::set<std::string>>;

// The session rows a disk copy reads. A dry run of the copy on the main thread records every
// row it looks at in the live session; the real copy then reads the record on the disk thread,
// which never touches the session itself.
class SessionRows {
 public:
  // Records from `session`; `pending` lists every row the file lacks.
  SessionRows(sql::Connection& session, PendingRows pending);

  std::optional<sql::RowImage> row(const sql::TableDefinition& table, const std::string& key);
  // The keys of the items of a snapshot.
  std::vector<std::string> snapshotItemKeys(const std::string& snapshotKey);
  const PendingRows& pending() const { return pending_; }
  // From now on only recorded rows are read; the session may be used elsewhere.
  void stopRecording() { session_ = nullptr; }

 private:
  sql::Connection* session_;
  PendingRows pending_;
  std::map<std::pair<std::string, std::string>, std::optional<sql::RowImage>> rows_;
  std::map<std::string, std::vector<std::string>> snapshotItems_;
};

// Copies the rows `changed` names, with the rows they carry along, from `rows` to `disk`, or,
// without a disk, runs the copy dry so that `rows` records every row the real copy can read.
// Runs inside the caller's disk transaction; yields the rows written.
CopiedRows copySessionRows(SessionRows& rows, sql::Connection* disk, const PendingRows& changed);

}  // namespace kestrova::app
