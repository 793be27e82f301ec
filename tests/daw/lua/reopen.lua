-- Opens the saved session again, reports what Ardour shows for the plug-in's parameters and
-- bounces the track with the values the plug-in restored.

local cfg = dofile (arg[1])
local common = dofile (cfg.lua_dir .. "/common.lua")

load_session (cfg.session_dir, cfg.session_name)
assert (Session ~= nil, "Ardour could not load the session")

local route = Session:route_by_name ("Programme")
assert (not route:isnil (), "no track named Programme")
local proc = common.plugin_on (route)

common.let_run (8)
common.report_values ("reopened", proc, cfg.names)

common.bounce (route:to_track (), route, cfg.frames, "reopened")

close_session ()
common.report ("done", 1)
