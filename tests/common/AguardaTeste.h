#pragma once

// Waiting on a condition instead of sleeping a fixed time: a test holds under load.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Waits until Condicao holds or Ms pass, without running this thread's events (a
// simulator or a program run as a process works on its own).
template <typename F> bool Aguarda(F Condicao, int Ms) {
    QElapsedTimer T;
    T.start();
    while (!Condicao()) {
        if (T.elapsed() > Ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Like Aguarda, running this thread's event loop meanwhile (where a window, a timer or a
// guard held by the test does its work).
template <typename F> bool AguardaEventos(F Condicao, int Ms) {
    QElapsedTimer T;
    T.start();
    while (!Condicao()) {
        if (T.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
