/*
 * Builds the calculator's calendar month by month from solarTermOfMonth, one 节 and one 中气 per row,
 * and writes it as TSV that keeps only each term's Beijing day of month.
 */
#include "data/calculator/solarterms/CalendarTable.h"

namespace solarterms {

std::vector<CalendarRow> calendarRows(int firstYear, int lastYear)
{
    std::vector<CalendarRow> rows;
    // Twelve rows a year: 1900 to 2100 gives 2412 rows, before the closing January.
    rows.reserve(std::size_t(lastYear - firstYear + 1) * 12);
    for (int year = firstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // solarTermOfMonth throws when a term leaves its month; the exception escapes and no
            // rows are returned.
            rows.push_back({year, month, solarTermOfMonth(year, month, TermOfMonth::Jie),
                solarTermOfMonth(year, month, TermOfMonth::Zhongqi)});
        }
    }
    return rows;
}

std::vector<CalendarRow> calculatorCalendarRows()
{
    std::vector<CalendarRow> rows = calendarRows(kCalendarFirstYear, kCalendarLastYear);
    const int closingYear = kCalendarLastYear + 1;
    rows.push_back({closingYear, 1, solarTermOfMonth(closingYear, 1, TermOfMonth::Jie),
        solarTermOfMonth(closingYear, 1, TermOfMonth::Zhongqi)});
    return rows;
}

void writeCalendarTsv(std::ostream& out, const std::vector<CalendarRow>& rows)
{
    out << "nian\tjieqimonth\tjieqiday\tzhongqiday\n";
    for (const CalendarRow& row : rows)
        out << row.year << '\t' << row.month << '\t' << row.jie.beijing.date.day << '\t' << row.zhongqi.beijing.date.day
            << '\n';
}

} // namespace solarterms
