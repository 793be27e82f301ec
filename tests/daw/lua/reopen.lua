-- Opens the saved session again, reports what Ardour shows for the plug-in's parameters and
-- bounces the track with the values the plug-in restored.

local cfg = dofile (arg[1])
local common = dofile (cfg.lua_dir .. "/common.lua")

local route = common.open_programme (cfg)
local proc = common.plugin_on (route)

common.let_run (8)
common.report_values ("reopened", proc, cfg.names)

common.bounce (route:to_track (), route, cfg.frames, "reopened")

-- A factory preset from the plug-in's preset list, as a user picks one.
if cfg.preset ~= nil then
	local plugin = proc:to_insert ():plugin (0)
	local preset = plugin:preset_by_label (cfg.preset)
	assert (preset ~= nil and preset.valid, "Ardour lists no preset " .. cfg.preset)
	assert (plugin:load_preset (preset), "Ardour could not load the preset " .. cfg.preset)

	-- Started again as new, as the renderer starts, so that the bounce before leaves nothing.
	proc:deactivate ()
	common.let_run (2)
	proc:activate ()
	common.let_run (8)
	common.report_values ("preset", proc, cfg.names)
	common.bounce (route:to_track (), route, cfg.frames, "preset")
end

close_session ()
common.report ("done", 1)
