-- The period report reads finished sessions by their stop and account
-- movements by their moment, for any period of the club's history.

CREATE INDEX sessions_stopped_stop ON sessions (stop) WHERE stopped = 1;
CREATE INDEX accountsmoney_moment ON accountsmoney (moment);
GO
