#include "jobs/TargetList.h"

#include <algorithm>

void deleteAllTargets(TargetList& list)
{
    list.clear();
}

TargetDescription* findTargetByName(const TargetList& list, const QString& name)
{
    for (const auto& target : list)
        if (target->name == name)
            return target.get();
    return nullptr;
}

std::vector<TargetDescription*> filterTargetsByName(const TargetList& list, const QString& name)
{
    std::vector<TargetDescription*> found;
    for (const auto& target : list)
        if (target->name == name)
            found.push_back(target.get());
    return found;
}

TargetDescription* findTargetByVendor(const TargetList& list, const QString& vendor)
{
    for (const auto& target : list)
        if (target->TargetVendor == vendor)
            return target.get();
    return nullptr;
}

void removeTargetsByName(TargetList& list, const QString& name)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&name](const auto& t) { return t->name == name; }),
               list.end());
}

TargetDescription* addTarget(TargetList& list, std::unique_ptr<TargetDescription> target)
{
    if (!target)
        return nullptr;
    removeTargetsByName(list, target->name);
    list.push_back(std::move(target));
    return list.back().get();
}

void dropClonedTargets(TargetList& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return t->isClone; }), list.end());
}

void splitTargetsPerShot(TargetList& list, bool dual)
{
    std::vector<QStringList> shotsAt;
    shotsAt.reserve(list.size());
    for (const auto& target : list)
        shotsAt.push_back(target->shots);

    dropClonedTargets(list);
    TargetList split;
    for (auto& target : list) {
        int copies = std::clamp(target->targetMultiplicity, 1, TargetDescription::kMaxTargetMultiplicity);
        if (dual)
            copies *= 2;
        const TargetDescription& original = *target;
        split.push_back(std::move(target));
        for (int i = 1; i < copies; ++i) {
            auto clone = std::make_unique<TargetDescription>();
            *clone = original;
            clone->isClone = true;
            split.push_back(std::move(clone));
        }
    }
    list = std::move(split);
    for (size_t i = 0; i < list.size() && i < shotsAt.size(); ++i)
        list[i]->shots = shotsAt[i];
}

TargetList copyTargets(const TargetList& list)
{
    TargetList copy;
    copy.reserve(list.size());
    for (const auto& target : list)
        copy.push_back(std::make_unique<TargetDescription>(*target));
    return copy;
}

QString targetsXml(const TargetList& list, int current)
{
    QString xml = QStringLiteral("<targets>\n");
    for (size_t i = 0; i < list.size(); ++i)
        xml += list[i]->uiXml(true, int(i) == current, int(i), false);
    xml += QLatin1String("</targets>\n");
    return xml;
}

QString targetsToJobXml(TargetList& list, const QString& name, const QString& vendor)
{
    QString xml = QStringLiteral("\t<Targets>\n");
    for (auto& target : list)
        if (!target->isClone)
            xml += target->toJobXml(true, name, vendor);
    xml += QLatin1String("\t</Targets>\n");
    return xml;
}
