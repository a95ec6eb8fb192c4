/*
 * Binds the references a controller works through; `cs.vpos` is dereferenced here, so the driver
 * must have set it beforehand.
 */
#include "scene/SceneBase.h"

#include "scene/Common.h"

SceneBase::SceneBase(::Common& cs, ::AnimEngine& ae) : Common(cs), Anim(ae), Vpos(*cs.vpos) {}
