#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>

// A program-wide list of name=value texts through which windows hand results
// to each other: the record-selection mailbox under random keys, and the
// save-to-library dialog's answers under fixed keys. Names ignore Latin case;
// writing the empty value removes the name; an absent name reads as "".
//
// valueChanged(name, value) is emitted after every write that changes what
// the name reads (a removal reads ""). A window waiting for a chooser's
// answer connects to it with itself as the context object, so the wait ends
// with the window and no nested event loop is needed:
//   connect(&SharedValues::instance(), &SharedValues::valueChanged, this,
//           [this, key](const QString& name, const QString& value) { if (name == key) … });
class SharedValues : public QObject
{
    Q_OBJECT

public:
    static SharedValues& instance();

    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& value);
    bool contains(const QString& name) const;
    // Removes every name; emits valueChanged(name, "") for each.
    void clear();

    // The fixed keys of the save-to-library dialog's answers.
    static inline const QString kLibraryCategory = QStringLiteral("savelib001");
    static inline const QString kLibraryName = QStringLiteral("savelib002");
    static inline const QString kLibraryDescription = QStringLiteral("savelib003");

signals:
    // `name` as it was written (its case may differ from earlier writes).
    void valueChanged(const QString& name, const QString& value);

private:
    int indexOf(const QString& name) const;
    QList<QPair<QString, QString>> m_pairs; // in the order they were added
};
