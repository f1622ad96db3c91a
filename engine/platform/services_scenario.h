#pragma once
// The scenario steps that answer what the phone services put on screen.
namespace engine {
class ScenarioRunner;
// Adds {"consent": "accept"|"decline"}, {"ad": "finish"|"skip"|"close"|"click"},
// {"review": "dismiss" | 1..5} and {"inspector": "close"} (each waits for what it answers, at
// most "timeout" seconds, 10 by default); the references "ads:showing", "ads:countdown",
// "ads:banner", "ads:inspector", "consent:form", "consent:answer", "review:prompt",
// "review:requests", "network:online"; and the "analytics" section of dumps.
// {"show": "interstitial"|"rewarded"|"app open"|"banner"|"consent"|"review"|"inspector"} asks
// the simulators for it as a game would (runs without the game's managers: the overlay's
// tests and pictures); it does not wait for it to show.
void addServiceScenarioSteps(ScenarioRunner& runner);
}  // namespace engine
