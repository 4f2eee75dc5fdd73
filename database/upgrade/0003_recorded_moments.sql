-- The database's own time beside every moment a caller gives for money and
-- sessions: a row's moment may be set by the desk, but when it was written
-- is the database's to say. Rows from before this step get their own
-- moment, the best that is known of them. MomentToleranceMinutes is how far
-- a moment from a staff or technical login may lie from the database's
-- clock.

ALTER TABLE sessions ADD COLUMN recorded timestamp(0) without time zone;
ALTER TABLE sessions ADD COLUMN stoprecorded timestamp(0) without time zone;
UPDATE sessions SET recorded = start;
UPDATE sessions SET stoprecorded = stop WHERE stopped = 1;
ALTER TABLE sessions ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                     ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN sessions.recorded IS 'The database''s time when the session was written.';
COMMENT ON COLUMN sessions.stoprecorded IS 'The database''s time when the session was stopped; NULL while it runs.';

ALTER TABLE sessionsadd ADD COLUMN recorded timestamp(0) without time zone;
UPDATE sessionsadd SET recorded = moment;
ALTER TABLE sessionsadd ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                        ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN sessionsadd.recorded IS 'The database''s time when the part was written.';

ALTER TABLE accountsmoney ADD COLUMN recorded timestamp(0) without time zone;
UPDATE accountsmoney SET recorded = moment;
ALTER TABLE accountsmoney ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                          ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN accountsmoney.recorded IS 'The database''s time when the movement was written.';

ALTER TABLE servicessold ADD COLUMN recorded timestamp(0) without time zone;
UPDATE servicessold SET recorded = moment;
ALTER TABLE servicessold ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                         ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN servicessold.recorded IS 'The database''s time when the sale was written.';

ALTER TABLE shifts ADD COLUMN recorded timestamp(0) without time zone;
UPDATE shifts SET recorded = moment;
ALTER TABLE shifts ALTER COLUMN recorded SET DEFAULT localtimestamp(0),
                   ALTER COLUMN recorded SET NOT NULL;
COMMENT ON COLUMN shifts.recorded IS 'The database''s time when the shift was closed.';

INSERT INTO registrydefaults (key, value) VALUES ('MomentToleranceMinutes', '5');
INSERT INTO registry (key, value) VALUES ('MomentToleranceMinutes', '5')
ON CONFLICT (key) DO NOTHING;
GO
