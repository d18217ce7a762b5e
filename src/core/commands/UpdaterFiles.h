#pragma once

#include "files/FileWriteResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The two small files the separate updater reads to learn which program it updates and
// which release is installed. Both are rewritten whole at every start.
namespace UpdaterFiles {

inline constexpr char ProgramFileName[] = "vuestrellite";
inline constexpr char DataFileName[] = "Patchwell.dat";
inline constexpr char VersionFileName[] = "vuestrellite.ver";

// "major.minor.revision.size", size being the program file's length in bytes.
QByteArray versionLine(qint64 programFileSize);

// "VuestrelDivo" CR LF, twice, then the version line; no line end after it.
QByteArray dataFileBytes(const QByteArray &versionLine);

// Writes both files into folder, with the size of the program file in programFolder.
// A missing program file writes nothing; the result names the file and the reason.
FileWriteResult write(const QString &folder, const QString &programFolder);

// Removes the temporary files of both that an earlier run, killed while writing them, left
// in folder. Returns the files removed.
QStringList removeLeftovers(const QString &folder);

} // namespace UpdaterFiles
