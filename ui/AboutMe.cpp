// The About window's layout, its picture and its OK button.
#include "AboutMe.h"

#include "AboutTexts.h"
#include "AccessibleTexts.h"
#include "ButtonFace.h"
#include "Fonts.h"
#include "JpegDecoder.h"
#include "Resources.h"
#include "Version.h"
#include "WindowTexts.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QtGlobal>

namespace divavadi {

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top, const QFont& font,
    const QColor& color = QColor())
{
    auto* label = new QLabel(parent);
    // A packager's text is shown as written: markup in it (an <img> naming any file) stays text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    label->move(left, top);
    return label;
}

}  // namespace

Tobomne::Tobomne(QByteArray picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      picture_(std::move(picture))
{
    setObjectName(QStringLiteral("obomne"));
    setWindowTitle(aboutWindowTitle());
    setFont(designFont(11));
    setBackground(*this, buttonFace());
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(320, 340);
    move(202, 130);

    Label1 = addLabel(
        this, "Label1", QString::fromUtf8(DIVAVADI_ABOUT_INSTITUTION), 8, 0, designFont(13, true), Red);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 32, 217, 153);
    Image1->setScaledContents(true);
    Label6 = addLabel(this, "Label6", QStringLiteral("Версия"), 240, 40, designFont(19, true), Red);
    Label7 = addLabel(this, "Label7", QStringLiteral(DIVAVADI_VERSION_TEXT), 240, 80, designFont(16, true));
    Label5 = addLabel(this, "Label5", QStringLiteral("Написал"), 120, 192, designFont(16, true), Green);
    Label4 = addLabel(this, "Label4", QString::fromUtf8(DIVAVADI_ABOUT_STUDIES), 48, 216, designFont(11));
    Label2 = addLabel(this, "Label2", QString::fromUtf8(DIVAVADI_ABOUT_AUTHOR), 80, 232, designFont(13));
    Label3 = addLabel(this, "Label3", QStringLiteral("E-mail: ") + QString::fromUtf8(DIVAVADI_ABOUT_EMAIL),
        96, 256, designFont(12, true), Green);
    // The hand is only the address's look: clicking it does nothing.
    Label3->setCursor(Qt::PointingHandCursor);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(120, 288, 81, 33);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &Tobomne::BitBtn1Click);

    // A screen reader reads a dialog's loose labels only when they run to three words or more: the
    // window's description holds every text, in reading order, and the labels say they belong to it.
    QStringList texts;
    for (const QLabel* label : {Label1, Label6, Label7, Label5, Label4, Label2, Label3}) {
        texts << label->text();
    }
    setAccessibleDescription(texts.join(QLatin1Char('\n')));
    Image1->setAccessibleName(spoken::aboutPictureName());
}

QByteArray Tobomne::embeddedPicture()
{
    initResources();
    QFile file(QStringLiteral(":/divavadi/about.jpg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void Tobomne::BitBtn1Click() { hide(); }

void Tobomne::showEvent(QShowEvent* event)
{
    // Finished on first show: the picture's decode, the OK glyph's icon-theme search and a font load for
    // each label size would otherwise all be start-up time, for a window that may never be seen.
    if (!completed_) {
        completed_ = true;
        complete();
    }
    QDialog::showEvent(event);
}

void Tobomne::complete()
{
    for (QLabel* label : {Label1, Label6, Label7, Label5, Label4, Label2, Label3}) {
        label->adjustSize();
    }
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    loadPicture();
}

void Tobomne::loadPicture()
{
    const JpegResult decoded = decodeJpeg(picture_);
    if (!decoded.ok()) {
        qWarning("divavadi: the About picture is not shown: %s", qUtf8Printable(decoded.error));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(decoded.image));
}

}  // namespace divavadi
