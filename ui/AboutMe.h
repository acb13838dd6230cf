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

    QLabel* Label1 = nullptr;  // the author's institution, red
    QLabel* Image1 = nullptr;  // the picture, stretched into its box
    QLabel* Label6 = nullptr;  // «Версия»
    QLabel* Label7 = nullptr;  // the version number
    QLabel* Label5 = nullptr;  // «Написал»
    QLabel* Label4 = nullptr;  // the author's course and group
    QLabel* Label2 = nullptr;  // the author's name
    QLabel* Label3 = nullptr;  // «E-mail: » and the address; the hand pointer is only its look
    QPushButton* BitBtn1 = nullptr;  // OK, the default button

public slots:
    void BitBtn1Click();  // OK: hides the window, which stays as it was for the next time

protected:
    void showEvent(QShowEvent* event) override;

private:
    void complete();
    void loadPicture();

    QByteArray picture_;
    bool completed_ = false;
};

}  // namespace divavadi
