// A private PulseAudio server for the playback tests: started in a temporary folder with one
// null sink (it plays into nothing, and its monitor hands back what was played), reachable only
// through its own socket, and stopped with the object (or with the test program).
#pragma once

#include <QProcess>
#include <QTemporaryDir>

class PulseServer {
  public:
    // Throws std::runtime_error (failing the test) when the server does not start.
    PulseServer();
    ~PulseServer();
    // For PULSE_SERVER: "unix:<socket>".
    QString address() const;
    // The null sink's monitor source, to record what was played.
    static QString monitor() { return QStringLiteral("kelvaro_test_sink.monitor"); }
    QProcessEnvironment environment() const;
    // A null sink renders up to two seconds ahead while no client asks for less, and plays a
    // new stream only after that. Once a client with a short latency (a recorder of its monitor)
    // is connected, this waits until the sink runs that close to real time; false after 5 s.
    bool waitUntilSinkIsLive() const;

  private:
    QTemporaryDir folder_;
    QProcess server_;
};
