#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QComboBox;
class QLineEdit;

// The criteria list of a query window: two columns, the row's label on the
// left (120 pixels wide) and, covering the value cell, the row's input
// control, found by its object name. Three kinds of input:
//   text    a single-line edit
//   date    a masked date edit ("yyyy-mm-dd") with a drop-down calendar;
//           blank it reads as blankDateText() ("    -  -  ")
//   choice  a pick list, nothing chosen at first
// The list's own cells are never read; valueText() reads the controls.
class CriteriaTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit CriteriaTable(QWidget* parent = nullptr);

    QLineEdit* addTextRow(const QString& label, const QString& objectName);
    QLineEdit* addDateRow(const QString& label, const QString& objectName);
    QComboBox* addChoiceRow(const QString& label, const QString& objectName, const QStringList& choices);

    static QString blankDateText();

    QStringList labels() const { return m_labels; }
    // The row's control text: a date edit's text with its mask (blank reads
    // as blankDateText()), a pick list's chosen text ("" when none).
    QString valueText(const QString& label) const;
    // Every row's value text by label.
    QMap<QString, QString> values() const;
    // Types a value into a row (a date as "yyyy-mm-dd"); for tests and the
    // command line. Returns false for an unknown label.
    bool setValueText(const QString& label, const QString& text);
    // Empties every input: texts, dates back to blank, no choice.
    void clearValues();

signals:
    // Enter pressed in one of the inputs.
    void submitted();

private:
    int addRow(const QString& label, QWidget* editor);

    QStringList m_labels;
    QList<QWidget*> m_editors;
};
