#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/data/DataSet.h"

#include <QList>
#include <QObject>

class Database;

// The lines of a prescription being written: an in-memory row set with the
// columns of 药方从表 (never written to the database as such), kept priced
// and marked against the stock.
//
// While evaluation is on, a line is evaluated (EvaluateLine)
//   - at every change of a field of the line being edited or appended,
//     whoever sets it: a bound box, a grid cell, the input-code lookup, the
//     pickers, another window adding lines;
//   - together with every other line whenever the lines are re-read: at each
//     change of 剂数 and at the start of every pass (linesForPass()).
// A line whose evaluation fails on a database error keeps its values.
class PrescriptionLineSet : public QObject
{
    Q_OBJECT

public:
    PrescriptionLineSet(Database& db, QObject* parent = nullptr);

    // The row set itself: grids, bound boxes and other windows append, set
    // fields by column name and post through it.
    DataSet& rows() { return m_rows; }
    const DataSet& rows() const { return m_rows; }

    bool evaluationOn() const { return m_evaluationOn; }
    void setEvaluationOn(bool on) { m_evaluationOn = on; }

    // 剂数 with any fraction dropped. Setting it re-reads (re-evaluates) all lines.
    int doses() const { return m_doses; }
    void setDoses(int doses);

    // Evaluates every line against the stock of this moment (evaluation on).
    void reevaluateAll();

    // The lines as a pass (checks, pricing, printing, saving, deduction)
    // takes them: a line being edited is posted first, then all lines are
    // re-read.
    QList<PrescriptionLine> linesForPass();
    // The lines as they stand, without re-reading.
    QList<PrescriptionLine> lines() const { return linesOf(m_rows); }

private:
    void fieldChanged(const QString& field);
    // Writes the evaluated fields that differ into a row.
    void storeEvaluated(int row, const PrescriptionLine& before, const PrescriptionLine& after);

    Database& m_db;
    DataSet m_rows;
    bool m_evaluationOn = true;
    bool m_evaluating = false; // its own writes do not start it again
    int m_doses = 1;
};
