/*
 * Owns the one Stage that stageFor() hands out, and replaces it when another drawing is asked for.
 * pluginPath must be set before the first build, and a reference to a stage ends with the next
 * change of kind or dropStage().
 */
#include "stage.h"

#include <cstring>
#include <stdexcept>

#include "drawing_mix.h"

namespace bench {

std::string pluginPath;

namespace {
std::unique_ptr<Stage> present;
}

Stage::~Stage() {
  // The plug-in is unloaded while the host still exists. The test covers a stage dropped because
  // its load failed.
  if (plugin.ok()) standin::unloadPlugin(plugin);
  host.reset();
}

void Stage::restore() {
  for (size_t i = 0; i < ids.size(); ++i)
    std::memcpy(host->recordAddress(ids[i]), pristine[i].data(), pristine[i].size());
  host->setLayers(layers);
  floor.assign(pristine.begin(), pristine.end());
}

Stage& stageFor(const DrawingKind& kind) {
  if (present && present->kind == kind) return *present;
  // Dropped before building, so two stages never coexist; if the build throws, the next call
  // starts afresh.
  present.reset();
  auto stage = std::make_unique<Stage>();
  stage->kind = kind;
  stage->host = std::make_unique<standin::Host>();
  stage->host->options.lean = true;
  stage->layers = reversedLayerTable(kind.layers, kind.withFixedLayers);
  stage->host->setLayers(stage->layers);
  stage->host->setHeader(0, 1, 1.0f);
  for (const standin::EntityFields& f : mixedEntities(kind.entities, stage->layers))
    stage->ids.push_back(stage->host->addEntity(f));
  for (standin::EntityId id : stage->ids) stage->pristine.push_back(stage->host->recordBytes(id));
  stage->floor.assign(stage->pristine.begin(), stage->pristine.end());
  std::string error;
  stage->plugin = standin::loadPlugin(pluginPath, &error);
  if (!stage->plugin.ok()) throw std::runtime_error("cannot load " + pluginPath + ": " + error);
  present = std::move(stage);
  return *present;
}

void dropStage() { present.reset(); }

}  // namespace bench
