// Which AT-SPI calls reach Qt's adaptor: each member the game's objects implement, with its exact signature
// and its arguments in range of the object they name; everything else refused as a D-Bus service refuses.
#pragma once

#include <QDBusError>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace divavadi {

// What the rules need to know of the object a call names, read from its accessible interface.
struct AtSpiObject {
    QStringList interfaces;  // the AT-SPI interfaces it has, "org.a11y.atspi.Accessible" always among them
    int children = 0;
    int rows = 0;
    int columns = 0;
    int actions = 0;
    int characters = 0;
    int textSelections = 0;
    int selectedChildren = 0;
    double minimumValue = 0;
    double maximumValue = 0;
};

// A method call as it came: its interface, member, signature and arguments (a variant is a QDBusVariant).
struct AtSpiCall {
    QString interface;
    QString member;
    QString signature;
    QVariantList arguments;
};

struct AtSpiRuling {
    enum class Verdict {
        Pass,  // on to Qt's adaptor
        ToBus,  // Qt's D-Bus answers it itself: introspection
        AnswerGetAll,  // the gate answers Properties.GetAll, which Qt's adaptor cannot
        AnswerSetValue,  // the gate sets the value: Qt's adaptor reads Value.SetCurrentValue's argument
                         // from the place Properties.Set has it
        Refuse,
    };
    Verdict verdict = Verdict::Refuse;
    QDBusError::ErrorType error = QDBusError::NoError;
    QString message;
};

AtSpiRuling ruleOnAtSpiCall(const AtSpiCall& call, const AtSpiObject& object);

}  // namespace divavadi
