#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <optional>

// The sizes of a demo database.
struct DemoScale
{
    int drugs = 0;         // rows of 药品表 (at least one row per listed drug)
    int templates = 0;     // library templates
    int records = 0;       // medical records
    int prescriptions = 0; // written prescriptions
    int years = 1;         // the prescriptions and records span this many years
};

// "small": a few hundred drugs and a year of work, for trying the program;
// "ten-years": a busy clinic's ten years (5 000 drugs, 800 templates,
// 200 000 prescriptions with about 2 200 000 lines, 50 000 records).
std::optional<DemoScale> DemoScaleNamed(const QString& name);

struct DemoSummary
{
    int drugs = 0;
    int templates = 0;
    int records = 0;
    int prescriptions = 0;
    qint64 lines = 0;
};

// Fills an empty clinic database (schema and initial rows present) with demo
// content in one transaction. The same scale and seed always give the same
// rows. The period ends on a fixed day (2026-11-30), not on today.
DemoSummary FillDemoDatabase(Database& db, const DemoScale& scale, quint64 seed);

// Creates a new clinic database at path and fills it; refuses an existing file.
DemoSummary CreateDemoDatabase(const QString& path, const DemoScale& scale, quint64 seed);
