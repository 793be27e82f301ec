-- Inserts the plug-in on the programme's track, reports what Ardour shows for its
-- parameters, sets them, automates one, bounces the track, deactivates and reactivates the
-- plug-in and bounces again, then leaves the parameters at their final values and saves.

local cfg = dofile (arg[1])
local common = dofile (cfg.lua_dir .. "/common.lua")

local route = common.open_programme (cfg)
local track = route:to_track ()
common.report ("regions", track:playlist ():n_regions ())
common.report ("block", Session:get_block_size ())

-- Automation in audio time, so that its events fall on exact samples.
local proc = ARDOUR.LuaAPI.new_plugin_with_time_domain (Session, cfg.plugin, cfg.plugin_type, Temporal.TimeDomain.AudioTime, "")
assert (not proc:isnil (), "Ardour could not create the plug-in " .. cfg.plugin)
assert (route:add_processor_by_index (proc, 0, nil, true) == 0, "Ardour could not insert the plug-in")
common.report ("plugin", proc:display_name ())

common.let_run (8)
common.report_values ("insert", proc, cfg.names)

local controls = common.controls (proc)

for _, name in ipairs (cfg.names) do
	local control = controls[name]
	assert (control ~= nil, "no parameter " .. name)
	control:set_value (cfg.settings[name], PBD.GroupControlDisposition.NoGroup)
end

-- One step of the automated parameter at an exact sample.
local automated = controls[cfg.automation.name]
local events = automated:alist ():list ()
events:set_interpolation (Evoral.InterpolationStyle.Discrete)
events:add (Temporal.timepos_t (0), cfg.automation.before, false, false)
events:add (Temporal.timepos_t (cfg.automation.at), cfg.automation.after, false, false)
automated:set_automation_state (ARDOUR.AutoState.Play)
common.report ("automation.events", events:size ())

common.let_run (8)
common.report_values ("set", proc, cfg.names)

common.bounce (track, route, cfg.frames, "first")

-- As around an export or a plug-in toggle: the plug-in must start again as new. Ardour
-- applies a change of activation in its process thread, at the next cycle; a deactivate
-- and an activate within one cycle cancel out there and never reach the plug-in.
proc:deactivate ()
common.let_run (2)
proc:activate ()
common.let_run (8)

common.bounce (track, route, cfg.frames, "second")

-- The values the session is saved with, none of them a default.
automated:set_automation_state (ARDOUR.AutoState.Off)

for _, name in ipairs (cfg.names) do
	controls[name]:set_value (cfg.final[name], PBD.GroupControlDisposition.NoGroup)
end

common.let_run (8)
common.report_values ("saved", proc, cfg.names)

Session:save_state ("", false, false, false, false, false)
close_session ()
common.report ("done", 1)
