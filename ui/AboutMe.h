// The About window: who wrote the game, the version, and a picture.
#pragma once

#include <QByteArray>
#include <QDialog>

class QLabel;
class QPushButton;

namespace divavadi {

class Tobomne : public QDialog {
    Q_OBJECT
public:
    // `picture` is a JPEG file's bytes; the game's own picture unless a test hands in another.
    explicit Tobomne(QByteArray picture = embeddedPicture(), QWidget* parent = nullptr);

    static QByteArray embeddedPicture();

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BitBtn1 = nullptr;

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void complete();
    void loadPicture();

    QByteArray picture_;
    bool completed_ = false;
};

}  // namespace divavadi
