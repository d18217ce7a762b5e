#pragma once

#include <QProcess>
#include <QStringList>

// A network camera on 127.0.0.1 for one test (camera_server.py): RTSP from GStreamer's RTSP
// server, or MJPEG, stills and bad answers over HTTP. The picture is one colour.
class CameraServerProcess
{
public:
    // kind "rtsp" or "http"; arguments as the script takes them (--codec, --user, ...).
    explicit CameraServerProcess(const QString &kind, const QStringList &arguments = {});
    ~CameraServerProcess();

    bool isRunning() const { return m_port > 0; }
    QString failure() const { return m_failure; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // "rtsp://127.0.0.1:<port>/cam", or the HTTP address of `path`.
    QString url(const QString &path = QStringLiteral("/cam")) const;

    void kill();
    bool restart(); // on the same port, after kill()
    void pause(); // SIGSTOP: the connection stays, nothing more comes
    void resume();
    void halveThePicture(); // SIGUSR1

private:
    bool start(const QStringList &arguments);

    QString m_kind;
    QStringList m_arguments;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_failure;
};
