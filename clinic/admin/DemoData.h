#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The reviewable lists the demo database is made from (data/clinic/demo,
// compiled in as resources): real drug names under real categories, classic
// formulas, and the words of records and prescriptions.

struct DemoHerb
{
    QString category;
    QString name;
    double pricePerGram = 0;
};

struct DemoWesternDrug
{
    QString category;
    QString name;
    QStringList grades;
    QString unit;
    double price = 0;
};

struct DemoFormulaItem
{
    QString drug;
    double grams = 0;
};

struct DemoFormula
{
    QString category;
    QString name;
    QList<DemoFormulaItem> items;
};

struct DemoTexts
{
    QStringList surnames;
    QStringList givenNames;
    QStringList complaints;
    QStringList diagnoses;
    QStringList treatments;
    QStringList allergies;
    QStringList advice;
    QStringList usage;
    QStringList doctors;
};

struct DemoData
{
    QList<DemoHerb> herbs;
    QList<DemoWesternDrug> westernDrugs;
    QList<DemoFormula> formulas;
    DemoTexts texts;
};

// Reads the lists; throws std::runtime_error when one is missing or malformed.
DemoData LoadDemoData();
