#pragma once

#include <QByteArray>

// systemd's journal stamps every line it takes from a service itself, and tells the service
// so in JOURNAL_STREAM: "device:inode" of the stream it reads. A program started from that
// service inherits the variable even when its output goes elsewhere (a redirect, a pipe), so
// only a stream that is that very file counts as the journal.
namespace JournalStream {

inline constexpr char EnvironmentVariable[] = "JOURNAL_STREAM";

// True when the open descriptor fd is the stream named by value ("device:inode").
bool matches(const QByteArray &value, int fd);

// True when fd is the journal's stream for this process.
bool isJournal(int fd);

} // namespace JournalStream
