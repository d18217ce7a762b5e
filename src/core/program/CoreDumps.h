#pragma once

// A core file of a crashed process holds whatever was in its memory, the FTP password and
// the S3 secret among it, readable by anyone who gets the file (a crash reporter, a bug
// report). The programs that hold such secrets therefore forbid core files and debugger
// attachment by other processes of the same user, as ssh-agent does.
namespace CoreDumps {

// Set to "1" to get core files back, for instance to report a crash.
inline constexpr char AllowVariable[] = "VUESTREL_ALLOW_CORE_DUMPS";

// Called first thing in main. True when the process is now not dumpable.
bool forbidUnlessAllowed();

} // namespace CoreDumps
