#pragma once

#include "clinic/lines/DrugLookup.h"
#include "clinic/lines/LineFields.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Template lines written without a 规格 (a line text such as "黄芪30克") for
// a drug the catalogue keeps only with 规格s (饮片, 颗粒 …): before such lines
// go into a prescription each drug is given one of its forms, so that the
// line finds its drug and comes priced. The template itself is not changed.

// The setting that names the 规格 a clinic prefers (such as 饮片): the row
// of 设置项表 with this 名称; its 值 is taken whenever a drug has that 规格.
inline const QString kPreferredGradeSetting = QStringLiteral("首选规格");

// Whether two units are one: equal without regard to case and blanks, and
// "g" and "克" the same unit.
bool sameUnit(const QString& a, const QString& b);

// The forms a line without 规格 can take: the drugs of its name that have a
// 规格 and the line's unit. Empty when the line has a 规格, or the catalogue
// has the drug without one (the line finds it as it is).
QList<InputCodeMatch> gradeChoicesFor(Database& db, const LineFields& line);

// The preferred 规格 of the clinic; empty when none is set.
QString preferredGrade(Database& db);

// Gives each line without 规格 one of its drug's forms: the preferred 规格
// when the drug has it, the only form when there is one, otherwise the
// form `choose` picks from the list (one question per drug, however many
// lines name it). The line takes the form's 规格 and 单位 and keeps its
// quantity. No value when `choose` gives up (nothing is then added).
using GradeChooser = std::function<std::optional<int>(const LineFields& line, const QList<InputCodeMatch>& choices)>;
std::optional<QList<LineFields>> ChooseTemplateGrades(
    Database& db, const QList<LineFields>& lines, const GradeChooser& choose);
