#pragma once
// The scenario steps that answer what the phone services put on screen.
namespace engine {
class ScenarioRunner;
// Adds {"consent": "accept"|"decline"}, {"ad": "finish"|"skip"|"close"|"click"},
// {"review": "dismiss" | 1..5} and {"inspector": "close"} (each waits for what it answers, at
// most "timeout" seconds, 10 by default); the references "ads:showing", "ads:countdown",
// "ads:banner", "ads:inspector", "consent:form", "consent:answer", "review:prompt",
// "review:requests", "network:online"; and the "analytics" section of dumps.
void addServiceScenarioSteps(ScenarioRunner& runner);
}  // namespace engine
