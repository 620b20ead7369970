#pragma once

#include "PhidgetApi.h"

#include <QObject>

// The input board: opened at start-up, waited for up to 2000 ms; digital input 1 going to
// state 1 emits triggered() on the board library's thread.
class PhidgetInterface : public QObject {
    Q_OBJECT

public:
    PhidgetInterface();
    // Stops the library's calls of the input-change handler before anything of this object goes.
    ~PhidgetInterface() override;

signals:
    void triggered();

private:
    PhidgetKitHandle interfaceKit = nullptr;
};
