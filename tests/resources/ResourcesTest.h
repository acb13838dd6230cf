// The compiled-in window icons: each path the windows use holds a PNG of the size its name gives.
#pragma once

#include <QObject>

class ResourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void iconIsPngOfItsSize_data();
    void iconIsPngOfItsSize();
};
