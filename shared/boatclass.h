#pragma once
// Boat classes as helms and officers type or pick them, matched to a club's list of classes. One
// rule for every place a class is entered, so a class is spelled in the score sheet as the list
// spells it.
#include <QString>
#include <QStringList>

// A typed boat class in another common spelling of two classes: "gp14" -> "GP 14", "rs200" ->
// "RS 200".
QString TidyBoatClass(const QString& typed);
// The entry of `listed` that a typed or picked class names: the entry with that text in any case,
// else the one with the other spelling of it (TidyBoatClass); empty when neither is listed. A class
// picked from the list is so always taken as the list has it: a list holding "GP14" keeps "GP14",
// one holding "GP 14" turns "gp14" into "GP 14".
QString ListedBoatClass(const QString& typed, const QStringList& listed);
